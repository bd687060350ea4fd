// A generated section put into a fresh project's records, and the report of it.
#include "document/GeneratedProject.h"

#include <QtTest>

namespace {

// Four square regions side by side; only the first two are named.
slope_stability::GeneratedSection fourRegions() {
    slope_stability::GeneratedSection s;
    // Builds a strip from five columns of points at x = 0 to 4: column i gets the odd id 2i + 1 on
    // the bottom (y = 0) and the even id 2i + 2 on top (y = 1). That makes ten points, the count
    // the linking test expects.
    for (int i = 0; i <= 4; ++i) {
        s.points.push_back({2 * i + 1, double(i), 0});
        s.points.push_back({2 * i + 2, double(i), 1});
    }
    for (int i = 0; i < 4; ++i) {
        slope_stability::Region r;
        r.id = i + 1;
        // The ring runs bottom left, bottom right, top right, top left, so consecutive ids are
        // neighbours on the outline. For i = 0 it is 1, 3, 4, 2; region 2 then reuses points 3 and
        // 4 as its left side.
        r.point_ids = {2 * i + 1, 2 * i + 3, 2 * i + 4, 2 * i + 2};
        r.unit_weight = 18 + i;
        r.c = 5 * i;
        r.phi_deg = 30;
        // Region 3 alone has the flag off, so that a material's own pore water flag can be told
        // apart from that of its region.
        r.pore_pressure_acts = i != 2;
        s.regions.push_back(r);
    }
    // The name list is shorter than the region list on purpose: regions 3 and 4 have to fall back
    // on a name made from their position.
    s.region_names = {"Fill", "Clay"};
    return s;
}

} // namespace

class TestGeneratedProject : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void makesOneLinkedMaterialPerRegion();
    void coloursRepeatAfterTheTwelfth();
    void takesTheWaterLoadsAndPiles();
    void report_data();
    void report();
};

// Loads the strip into an empty project with no palette and checks the records side by side: the
// same index leads to a region, its material and its material id.
void TestGeneratedProject::makesOneLinkedMaterialPerRegion() {
    tarvelo::ProjectState project;
    tarvelo::loadGeneratedSection(project, fourRegions(), {});
    QCOMPARE(project.points.size(), std::size_t(10));
    QCOMPARE(project.regions.size(), std::size_t(4));
    QCOMPARE(project.materials.size(), std::size_t(4));
    const QStringList names{QStringLiteral("Fill"), QStringLiteral("Clay"), QStringLiteral("Layer 3"),
                            QStringLiteral("Layer 4")};
    for (int i = 0; i < 4; ++i) {
        const tarvelo::Material &m = project.materials[std::size_t(i)];
        // With no materials in the project beforehand, the new ids start at 1 and follow the
        // region order.
        QCOMPARE(m.id, i + 1);
        QCOMPARE(m.name, names[i]);
        QCOMPARE(m.unitWeight, 18.0 + i);
        QCOMPARE(m.c, 5.0 * i);
        QVERIFY(m.poreWater); // also for the region that carries no pore pressure itself
        QVERIFY(m.colour.isEmpty());
        QCOMPARE(project.regionMaterialIds[std::size_t(i)], m.id);
    }
    // The material's flag being on does not overwrite the region: the value that came with the
    // generated section stays off.
    QVERIFY(!project.regions[2].pore_pressure_acts);
    QCOMPARE(project.labelOffsets.size(), std::size_t(4));
    // The strip has no water line, and that case has to end as Dry.
    QCOMPARE(project.water.mode, tarvelo::PorePressureMode::Dry);
    QVERIFY(project.view.searchAreaShown);
}

void TestGeneratedProject::coloursRepeatAfterTheTwelfth() {
    // The last region is copied until there are 13, one more than the palette has colours. The
    // copies all keep region id 4, yet the last material must get id 13, so material ids cannot be
    // taken from region ids.
    slope_stability::GeneratedSection s = fourRegions();
    while (s.regions.size() < 13)
        s.regions.push_back(s.regions.back());
    // Twelve distinct colours, numbered with two decimal digits from #000000 to #000011, so that a
    // colour shows the palette index it came from.
    QStringList palette;
    for (int i = 0; i < 12; ++i)
        palette << QStringLiteral("#0000%1").arg(i, 2, 10, QLatin1Char('0'));
    tarvelo::ProjectState project;
    tarvelo::loadGeneratedSection(project, s, palette);
    QCOMPARE(project.materials[0].colour, QStringLiteral("#000000"));
    QCOMPARE(project.materials[11].colour, QStringLiteral("#000011"));
    // Index 12 wraps round to 12 % 12 = 0, the first colour.
    QCOMPARE(project.materials[12].colour, project.materials[0].colour);
    QCOMPARE(project.materials[12].id, 13);
}

void TestGeneratedProject::takesTheWaterLoadsAndPiles() {
    slope_stability::GeneratedSection s = fourRegions();
    s.water_line = {{0, 0.5}, {4, 0.5}};
    s.loads = {{0, 1, 10}};
    // Three default piles are enough, since just their number is compared.
    s.reinforcements.resize(3);
    tarvelo::ProjectState project;
    // A material with id 7 is in the library before the load. The generated materials are added
    // behind it, so the first of them sits at index 1 and takes id 8.
    project.materials.push_back({7, QStringLiteral("Kept"), 18, 0, 30, true, QString()});
    tarvelo::loadGeneratedSection(project, s, {});
    QCOMPARE(project.water.mode, tarvelo::PorePressureMode::WaterTable);
    QCOMPARE(project.water.waterTablePoints, s.water_line);
    QCOMPARE(project.liveLoads.size(), std::size_t(1));
    QCOMPARE(project.reinforcements.size(), std::size_t(3));
    QCOMPARE(project.materials[1].id, 8); // after the largest id in the library
}

// Each row holds the two switches of the report, the title and the pile count, with the full text
// expected from them. Counts and soil sentence are fixed in report().
void TestGeneratedProject::report_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("withAfter");
    QTest::addColumn<int>("piles");
    QTest::addColumn<QString>("text");
    // An empty title gives the "Generated ..." opening and the placeholder warning; zero piles
    // leaves out the pile sentence.
    QTest::newRow("template") << QString() << false << 0
                              << QStringLiteral("Generated 12 point(s) and 4 region(s). Soil properties are "
                                                "placeholders; set the real values in the Materials table. Analysis "
                                                "cases reset to one, search grid back to Auto.");
    QTest::newRow("dimensions with piles")
        << QStringLiteral("New from dimensions") << false << 3
        << QStringLiteral("New from dimensions: 12 point(s) and 4 region(s), with the soil properties as entered. "
                          "Analysis cases reset to one, search grid back to Auto. 3 pile(s) added to the "
                          "Reinforcement table.");
    // With withAfter set, the soil sentence and the case count passed by the caller appear in the
    // text in place of the reset wording.
    QTest::newRow("description") << QStringLiteral("New from AI description") << true << 0
                                 << QStringLiteral("New from AI description: 12 point(s) and 4 region(s); soils as "
                                                   "described. 2 analysis case(s) from the description; search grid "
                                                   "back to Auto.");
}

void TestGeneratedProject::report() {
    QFETCH(QString, title);
    QFETCH(bool, withAfter);
    QFETCH(int, piles);
    QFETCH(QString, text);
    // The soil sentence and the 2 cases are passed for the rows without withAfter too, where the
    // expected text says "reset to one": both arguments must be ignored there.
    QCOMPARE(tarvelo::generatedSectionReport(title, withAfter, 12, 4, QStringLiteral("soils as described."), 2, piles),
             text);
}

QTEST_GUILESS_MAIN(TestGeneratedProject)
#include "tst_generatedproject.moc"
