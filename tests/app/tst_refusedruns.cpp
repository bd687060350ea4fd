// What F5 shows where the engine refuses a case: a sentence that names the cause, in the refusal's red, never a
// factor of safety and never "Internal fault". A value the user gave that the engine cannot take is refused alike on
// every road; water drawn falling over the ground, which no still water could be, is refused with its reason.
#include "WindowTestCase.h"

#include "document/ProjectDocument.h"
#include "document/ProjectJson.h"
#include "document/Reinforcements.h"
#include "widgets/StatusLine.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

const tarvelo::ProjectDocument::Parts kEveryPart =
    tarvelo::ProjectDocument::Section | tarvelo::ProjectDocument::Materials | tarvelo::ProjectDocument::Water |
    tarvelo::ProjectDocument::Loads | tarvelo::ProjectDocument::Reinforcement |
    tarvelo::ProjectDocument::AnalysisSettings;

// A user's project: one soil (gamma 16.85, c' 0, phi' 33.9 deg), a 33 m face at 48 degrees, a water table standing up
// to 13 m deep over the face and the toe while it falls 0.574 m in every metre, and the circle it was run on, which
// grazes the face a centimetre deep.
void drawFaceUnderFallingWater(tarvelo::ProjectState &state) {
    state.points = {{1, 0, 0},
                    {2, 109.9260513981194, 0},
                    {3, 109.9260513981194, 16.41626479019128},
                    {4, 75.85485369867057, 16.41626479019128},
                    {5, 46.57096720119226, 49.298704167645525},
                    {6, 0, 49.298704167645525}};
    slope_stability::Region soil;
    soil.id = 1;
    soil.point_ids = {1, 2, 3, 4, 5, 6};
    soil.unit_weight = 16.847963369737904;
    soil.c = 0.0;
    soil.phi_deg = 33.863025513330896;
    state.regions = {soil};
    state.regionMaterialIds = {-1};
    state.water.mode = tarvelo::PorePressureMode::WaterTable;
    state.water.waterTablePoints = {
        {0, 19.554969807208927}, {54.9630256990597, 41.42767170180106}, {109.9260513981194, 9.868516187604682}};
    state.analysis.sliceCount = 35;
    state.analysis.search.method = tarvelo::SearchSettings::SpecifiedCircle;
    state.analysis.trialCircle = {true, 98.48533749649577, 55.09471655239062, 42.63107127341236};
}

// A user's project: a 15 m slope at 1:2 (gamma 20, c' 3, phi' 19.6 deg) with one row of piles by Ito-Matsui through its
// face, at spacing 1 m and the clear gap given.
void drawPiledSlope(tarvelo::ProjectState &state, double gap) {
    state.points = {{1, 20, 20}, {2, 70, 20}, {3, 70, 25}, {4, 60, 25}, {5, 40, 35}, {6, 20, 35}};
    slope_stability::Region soil;
    soil.id = 1;
    soil.point_ids = {1, 2, 3, 4, 5, 6};
    soil.unit_weight = 20.0;
    soil.c = 3.0;
    soil.phi_deg = 19.6;
    state.regions = {soil};
    state.regionMaterialIds = {-1};
    slope_stability::Reinforcement piles = tarvelo::newReinforcementElement();
    piles.x1 = 50.0;
    piles.y1 = 21.0;
    piles.x2 = 50.0;
    piles.y2 = 30.0;
    piles.type = slope_stability::reinforcement_pile;
    piles.capacity_mode = slope_stability::capacity_ito_matsui;
    piles.pile_spacing = 1.0;
    piles.ito_D2 = gap;
    piles.ito_c = 3.0;
    piles.ito_phi_deg = 19.6;
    piles.ito_gamma = 20.0;
    state.reinforcements = {piles};
    state.analysis.sliceCount = 20;
    tarvelo::SearchSettings &search = state.analysis.search;
    search.gridXInc = 3;
    search.gridYInc = 3;
    search.radii = 4;
    search.entryExit.leftInc = 2;
    search.entryExit.rightInc = 2;
    search.entryExit.radiusInc = 2;
    search.blockLeft = {25, 33, 30, 30, 35, 30, 1, 1, 120, 150, 1};
    search.blockRight = {62, 26, 62, 24, 67, 24, 1, 1, 15, 45, 1};
    state.analysis.trialCircle = {true, 48.0, 48.0, 24.0};
    state.analysis.slipSurface.points = {{25, 35}, {40, 26}, {55, 23}, {66, 25}};
    state.analysis.slipSurface.axisX = 45.0;
    state.analysis.slipSurface.axisY = 50.0;
}

enum Road { SpecifiedCircle, Polyline, Grid, GridOptimised, EntryExit, Block, Batch };

} // namespace

class TestRefusedRuns : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void faceUnderFallingWaterReadsRefused();
    void unusablePileRowIsRefusedOnEveryRoad_data();
    void unusablePileRowIsRefusedOnEveryRoad();

private:
    // F5 with the window shown; a search's failure box is closed, and its text kept.
    QString pressF5() {
        QString boxText;
        QTimer poll;
        connect(&poll, &QTimer::timeout, [&] {
            for (QMessageBox *box : window_->findChildren<QMessageBox *>()) {
                if (!box->isVisible())
                    continue;
                boxText += box->text();
                box->button(QMessageBox::Ok)->click();
            }
        });
        poll.start(5);
        if (!showForKeys())
            return QStringLiteral("the window never showed");
        QTest::keyClick(window_.get(), Qt::Key_F5);
        poll.stop();
        return boxText;
    }
};

void TestRefusedRuns::faceUnderFallingWaterReadsRefused() {
    tarvelo::ProjectDocument *document = window_->document();
    drawFaceUnderFallingWater(document->edit());
    document->notifyChanged(kEveryPart);
    pressF5();

    const QString status = window_->statusLine()->text();
    QVERIFY2(status.contains(QStringLiteral("water standing on the ground lies level")), qPrintable(status));
    QVERIFY2(!status.contains(QStringLiteral("F.S.")), qPrintable(status));
    QCOMPARE(window_->statusLine()->styleSheet(), QStringLiteral("color: #a00;"));
    QVERIFY(!document->cases().at(std::size_t(document->openCaseIndex())).criticalFs);
}

void TestRefusedRuns::unusablePileRowIsRefusedOnEveryRoad_data() {
    QTest::addColumn<double>("gap");
    QTest::addColumn<int>("road");
    QTest::addColumn<QString>("sentence");
    const QString none =
        QStringLiteral("Reinforcement 1, a pile row by Ito-Matsui, has a clear gap D2 between its piles of 0 m");
    const QString wide = QStringLiteral("Reinforcement 1, a pile row by Ito-Matsui, has a clear gap D2 of 1.5 m, more "
                                        "than its pile spacing D1 of 1 m");
    const std::pair<const char *, int> roads[] = {{"specified circle", SpecifiedCircle},
                                                  {"polyline", Polyline},
                                                  {"grid search", Grid},
                                                  {"grid search, then optimisation", GridOptimised},
                                                  {"entry-exit search", EntryExit},
                                                  {"block search", Block},
                                                  {"two ticked cases", Batch}};
    for (const auto &[name, road] : roads) {
        QTest::addRow("no gap, %s", name) << 0.0 << road << none;
        QTest::addRow("gap wider than the spacing, %s", name) << 1.5 << road << wide;
    }
}

void TestRefusedRuns::unusablePileRowIsRefusedOnEveryRoad() {
    QFETCH(double, gap);
    QFETCH(int, road);
    QFETCH(QString, sentence);
    tarvelo::ProjectDocument *document = window_->document();
    tarvelo::ProjectState &state = document->edit();
    drawPiledSlope(state, gap);
    tarvelo::SearchSettings &search = state.analysis.search;
    switch (road) {
    case SpecifiedCircle:
        search.method = tarvelo::SearchSettings::SpecifiedCircle;
        break;
    case Polyline:
        search.method = tarvelo::SearchSettings::SpecifiedCircle;
        state.analysis.slipSurface.shape = tarvelo::SlipSurfaceSettings::Polyline;
        break;
    case Grid:
    case GridOptimised:
    case Batch:
        search.method = tarvelo::SearchSettings::GridSearch;
        search.optimize = road == GridOptimised;
        break;
    case EntryExit:
        search.method = tarvelo::SearchSettings::EntryExitSearch;
        break;
    case Block:
        search.method = tarvelo::SearchSettings::BlockSearch;
        state.analysis.slipSurface.shape = tarvelo::SlipSurfaceSettings::Polyline;
        break;
    }
    document->notifyChanged(kEveryPart);
    if (road == Batch) {
        // A second case, the same, and both ticked: the run goes through both, and each search's failure is told in a
        // box of its own.
        std::vector<tarvelo::AnalysisCase> cases = document->cases();
        cases.at(0).state = tarvelo::projectToJsonString(document->state());
        tarvelo::AnalysisCase second = cases.at(0);
        second.name = QStringLiteral("Case 2");
        cases.push_back(second);
        for (tarvelo::AnalysisCase &entry : cases)
            entry.checked = true;
        document->setCases(cases, 0);
    }
    const QString box = pressF5();

    const QString status = window_->statusLine()->text();
    const QString shown = status + QLatin1Char('\n') + box;
    QVERIFY2(!shown.contains(QStringLiteral("Internal fault")), qPrintable(shown));
    QVERIFY2(!shown.contains(QStringLiteral("fault in the program")), qPrintable(shown));
    QCOMPARE(window_->statusLine()->styleSheet(), QStringLiteral("color: #a00;"));
    QVERIFY2(shown.contains(sentence), qPrintable(shown));
    for (const tarvelo::AnalysisCase &entry : document->cases())
        QVERIFY2(!entry.criticalFs, qPrintable(entry.name));
}

QTEST_MAIN(TestRefusedRuns)
#include "moc_WindowTestCase.cpp"
#include "tst_refusedruns.moc"
