// The block search run on a document: the surface it finds against the engine's own search, the
// mirrored section, Cancel keeping the best so far, and what it writes.
#include "runs/AnalysisRuns.h"
#include "runs/RunServices.h"

#include "document/ProjectDocument.h"
#include "widgets/StatusLine.h"

#include "engine/block_search.h"
#include "engine/geometry_region.h"

#include "../support/region_record.h"

#include <QProgressDialog>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

#include <cmath>

namespace {

class BlockServices : public tarvelo::RunServices {
public:
    explicit BlockServices(tarvelo::ProjectDocument &document) : document_(document) { table.setColumnCount(4); }

    // One row per method, as the results table writes them: the method's name in column 1.
    void populateResultsTable(const MethodResults &results, const QString &, bool, const Refusals *) override {
        table.setRowCount(int(results.size()));
        for (int row = 0; row < int(results.size()); ++row) {
            const bool mp = results[std::size_t(row)].first == slope_stability::Method::morgenstern_price;
            table.setItem(row, 1, new QTableWidgetItem(mp ? QStringLiteral("Morgenstern-Price") : QStringLiteral("x")));
            table.setItem(row, 3, new QTableWidgetItem(QStringLiteral("note")));
        }
        warning.clear();
    }
    void showTensionCrackRefusal(const QString &, const QString &, bool) override {}
    QTableWidget *resultsTable() const override { return &table; }
    QStringList analysisWarningLines() const override { return {}; }
    void setAnalysisWarningLines(const QStringList &) override {}
    QString blockSearchWarning() const override { return warning; }
    void setBlockSearchWarning(const QString &text) override { warning = text; }
    void refreshResultsSummary() override {}
    bool stampCaseResult(int index) override { return document_.stampCaseResult(index, std::string()); }
    void recordCaseResultDetails() override {}
    void refreshCaseList() override {}
    void applyCaseState(int) override {}
    void updateSliceDiagram() override {}
    void updateContourOverlay() override {}
    void invalidateCachedResults(const QString &) override {}
    void commitPendingEdits() override {}
    void updateCanvasFromInputs() override {}
    void refreshAnalysisPages() override {}

    mutable QTableWidget table;
    QString warning;

private:
    tarvelo::ProjectDocument &document_;
};

struct Fixture {
    Fixture() {
        document.setUndoStack(&undo);
        document.startSingleCase(QStringLiteral("Case 1"));
        document.edit().analysis.search.method = tarvelo::SearchSettings::BlockSearch;
    }
    const tarvelo::AnalysisCase &openCase() const { return document.cases().front(); }

    QUndoStack undo;
    tarvelo::ProjectDocument document;
    BlockServices services{document};
    tarvelo::StatusLine status;
    tarvelo::AnalysisRuns runs{document, services, nullptr, &status, nullptr};
};

// Two soils: a stiff upper layer over a weak one below y 8; the ground at 20 m up to x 10, a face
// down to (30, 10) and ground at 10 m on to x 60. Mirrored, every x is negated (the crest on the
// right). The default block grids lie under the crest and under the face.
void twoLayerSlope(tarvelo::ProjectState &state, bool mirrored) {
    const double s = mirrored ? -1.0 : 1.0;
    state.points = {{1, s * -20.0, 0.0}, {2, s * 60.0, 0.0},  {3, s * 60.0, 8.0},  {4, s * -20.0, 8.0},
                    {5, s * 60.0, 10.0}, {6, s * 30.0, 10.0}, {7, s * 10.0, 20.0}, {8, s * -20.0, 20.0}};
    state.regions = {fixture::region(1, {4, 3, 5, 6, 7, 8}, 19.0, 15.0, 32.0),
                     fixture::region(2, {1, 2, 3, 4}, 18.0, 4.0, 18.0)};
    state.regionMaterialIds = {-1, -1};
}

// The engine's search given the same settings as the run gives it, on the unmirrored section.
slope_stability::BlockSearchResult engineSearch(bool thorough) {
    Fixture f;
    twoLayerSlope(f.document.edit(), false);
    const tarvelo::GeometryInputs inputs = f.runs.computeGeometryInputs();
    const auto geometry = f.runs.buildGeometry(inputs);
    const tarvelo::ProjectState &state = f.document.state();
    slope_stability::BlockSearchParams params;
    params.left = state.analysis.search.blockLeft;
    params.right = state.analysis.search.blockRight;
    params.axis_x = state.analysis.slipSurface.axisX;
    params.axis_y = state.analysis.slipSurface.axisY;
    params.n_slices = state.analysis.sliceCount;
    params.slice_options.n_slices = state.analysis.sliceCount;
    params.max_dropped_fraction = 0.3;
    params.judge_in_order = !thorough;
    const double tol = state.settings.gleLambdaTol;
    return slope_stability::block_search(
        *geometry, params, [](const auto &slices) { return slope_stability::screen_with_janbu(slices, 0.0, 0.0); },
        [tol](const auto &slices) {
            return slope_stability::judge_with_gle(slices, slope_stability::Method::morgenstern_price, 0.0, 0.0, tol);
        },
        [](int, int) { return true; });
}

int judgedCount(const QString &statusText) {
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("Block search.*: judged (\\d+) of (\\d+) surfaces")).match(statusText);
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

slope_stability::BlockSearchResult refusals(bool inOrder, int judged, std::array<int, 8> byCode, int unsolved) {
    slope_stability::BlockSearchResult r;
    r.judged_in_order = inOrder;
    r.judged = judged;
    r.refused_by = byCode;
    r.unsolved = unsolved;
    return r;
}

} // namespace

class TestBlockSearch : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void findsTheEnginesSurfaceAndMakesItTheSlipPolyline();
    void mirroredSectionGivesTheSameSurfaceMirrored();
    void cancelKeepsTheBestSoFar();
    void gridsOutsideTheSlopeChangeNothing();
    void thoroughWarningAboveATenthRefused_data();
    void thoroughWarningAboveATenthRefused();
    void warningReachesTheCaseAndTheMorgensternPriceRows();
};

void TestBlockSearch::findsTheEnginesSurfaceAndMakesItTheSlipPolyline() {
    const slope_stability::BlockSearchResult expected = engineSearch(false);
    QVERIFY(expected.found);

    Fixture f;
    twoLayerSlope(f.document.edit(), false);
    f.document.takeSnapshotBaseline();
    // Through the case run, as the Run command reaches it.
    const std::optional<double> fs = f.runs.runSearchForActiveCaseBody(QStringLiteral("Case 1"), false);
    QVERIFY2(fs, qPrintable(f.status.text()));
    QVERIFY(std::fabs(*fs - expected.fs) <= 1e-6 * expected.fs);

    const tarvelo::SlipSurfaceSettings &slip = f.document.state().analysis.slipSurface;
    QCOMPARE(slip.shape, tarvelo::SlipSurfaceSettings::Polyline);
    QCOMPARE(slip.points.size(), expected.polyline.size());
    for (std::size_t i = 0; i < slip.points.size(); ++i) {
        QCOMPARE(slip.points[i].x, expected.polyline[i].first);
        QCOMPARE(slip.points[i].y, expected.polyline[i].second);
    }
    QCOMPARE(slip.axisX, expected.axis_x);
    QCOMPARE(slip.axisY, expected.axis_y);
    // The surface runs down into the weak layer, below the layers' boundary.
    double lowest = 1e9;
    for (const tarvelo::XYPoint &p : slip.points)
        lowest = std::min(lowest, p.y);
    QVERIFY(lowest < 8.0);

    const QString text = f.status.text();
    QVERIFY2(text.contains(QStringLiteral("\nBlock search: judged %1 of %2 surfaces (screened by Janbu).\nRefused ")
                               .arg(expected.judged)
                               .arg(expected.admissible)),
             qPrintable(text));
    QVERIFY(text.contains(
        QStringLiteral("\n%1 combinations, %2 admissible, on ").arg(expected.combinations).arg(expected.admissible)));
    QVERIFY(!text.contains(QStringLiteral("WARNING: the search scored")));
    QVERIFY(f.status.styleSheet() != QStringLiteral("color: #a60;"));
    QVERIFY(f.openCase().gleChoiceLine.startsWith(
        QStringLiteral("Critical surface: the lowest Morgenstern-Price of %1 block combinations (%2 admissible, %3 "
                       "solved), wedge angle")
            .arg(expected.combinations)
            .arg(expected.admissible)
            .arg(expected.judged)));
    QVERIFY(!f.openCase().gleChoiceLine.contains(QStringLiteral("cancelled")));
    QVERIFY(f.openCase().criticalFs);
    QCOMPARE(f.undo.count(), 1);
    QCOMPARE(f.undo.text(0), QStringLiteral("Search Critical Surface (Block)"));
}

void TestBlockSearch::mirroredSectionGivesTheSameSurfaceMirrored() {
    const slope_stability::BlockSearchResult expected = engineSearch(false);
    QVERIFY(expected.found);

    Fixture f;
    twoLayerSlope(f.document.edit(), true);
    // The grids are drawn where the mirrored slope has them: the left grid under the face, the
    // right one under the crest, their angles pointing back to the ground.
    tarvelo::SearchSettings &search = f.document.edit().analysis.search;
    const slope_stability::BlockGrid left = search.blockLeft;
    const slope_stability::BlockGrid right = search.blockRight;
    const auto mirrored = [](const slope_stability::BlockGrid &g) {
        slope_stability::BlockGrid m = g;
        m.ul_x = -g.ul_x;
        m.ll_x = -g.ll_x;
        m.lr_x = -g.lr_x;
        m.angle1 = 180.0 - g.angle1;
        m.angle2 = 180.0 - g.angle2;
        return m;
    };
    search.blockLeft = mirrored(right);
    search.blockRight = mirrored(left);
    f.document.edit().analysis.slipSurface.axisX = -f.document.state().analysis.slipSurface.axisX;
    QVERIFY(f.runs.isDirectionReversed());

    const std::optional<double> fs = f.runs.runBlockSearch(QStringLiteral("Case 1"), false);
    QVERIFY2(fs, qPrintable(f.status.text()));
    QVERIFY(std::fabs(*fs - expected.fs) <= 1e-6 * expected.fs);
    const tarvelo::SlipSurfaceSettings &slip = f.document.state().analysis.slipSurface;
    QCOMPARE(slip.points.size(), expected.polyline.size());
    const std::size_t n = slip.points.size();
    for (std::size_t i = 0; i < n; ++i) {
        QCOMPARE(slip.points[i].x, -expected.polyline[n - 1 - i].first);
        QCOMPARE(slip.points[i].y, expected.polyline[n - 1 - i].second);
    }
    QCOMPARE(slip.axisX, -expected.axis_x);
    QCOMPARE(slip.axisY, expected.axis_y);
    // The polyline stays analysed right to left, as it was found.
    QVERIFY(f.runs.isDirectionReversed());
}

void TestBlockSearch::cancelKeepsTheBestSoFar() {
    const slope_stability::BlockSearchResult complete = engineSearch(true);
    QVERIFY(complete.found);

    Fixture f;
    twoLayerSlope(f.document.edit(), false);
    f.document.edit().analysis.search.thorough = true;
    f.runs.beginSearchProgress();
    QProgressDialog *dialog = f.runs.searchProgressDialog();
    QVERIFY(dialog);
    // Cancel half way through the judging, as a user would while the dialog is up.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [dialog] {
        if (dialog->labelText().contains(QStringLiteral("Solving Morgenstern-Price")) && dialog->value() >= 40)
            dialog->cancel();
    });
    poll.start(0);

    const std::optional<double> fs = f.runs.runBlockSearch(QStringLiteral("Case 1"), false);
    poll.stop();
    QVERIFY2(fs, qPrintable(f.status.text()));
    const QString text = f.status.text();
    QVERIFY2(text.contains(QStringLiteral("\nBlock search CANCELLED (best of those solved): judged ")),
             qPrintable(text));
    const int judged = judgedCount(text);
    QVERIFY(judged > 0);
    QVERIFY(judged < complete.judged);
    // The best of a part can only be as low as the best of them all.
    QVERIFY(*fs >= complete.fs - 1e-9);
    QCOMPARE(f.status.styleSheet(), QStringLiteral("color: #a60;"));
    QVERIFY(f.openCase().gleChoiceLine.contains(QStringLiteral("; the search was cancelled (the best found so far)")));
    QVERIFY(f.openCase().criticalFs);
    // The run kept its result: the run command must not take the dialog's Cancel as its own.
    QVERIFY(!f.runs.endSearchProgress());
}

void TestBlockSearch::gridsOutsideTheSlopeChangeNothing() {
    Fixture f;
    twoLayerSlope(f.document.edit(), false);
    tarvelo::SearchSettings &search = f.document.edit().analysis.search;
    // Both grids in the air above the section.
    search.blockLeft = {5, 45, 5, 40, 10, 40, 2, 2, 115, 135, 2};
    search.blockRight = {20, 45, 20, 40, 25, 40, 2, 2, 0, 45, 2};
    const std::optional<double> fs = f.runs.runBlockSearch(QStringLiteral("Run"), false);
    QVERIFY(!fs);
    QCOMPARE(f.status.styleSheet(), QStringLiteral("color: #a00;"));
    QVERIFY2(f.status.text().startsWith(QStringLiteral("Run: the block search found no admissible surface (0 of ")),
             qPrintable(f.status.text()));
    QCOMPARE(f.document.state().analysis.slipSurface.shape, tarvelo::SlipSurfaceSettings::Circle);
    QVERIFY(f.document.state().analysis.slipSurface.points.empty());
    QVERIFY(!f.openCase().criticalFs);
}

void TestBlockSearch::thoroughWarningAboveATenthRefused_data() {
    QTest::addColumn<bool>("inOrder");
    QTest::addColumn<int>("judged");
    QTest::addColumn<int>("noBracket");
    QTest::addColumn<int>("unsolved");
    QTest::addColumn<QString>("warning");
    const QString eleven =
        QStringLiteral("Thorough refused 11.0% of trials > 10%: this section is hard for the method of slices");
    QTest::newRow("11 of 100") << false << 100 << 11 << 0 << eleven;
    QTest::newRow("other refusals count") << false << 100 << 5 << 6 << eleven;
    QTest::newRow("exactly a tenth") << false << 100 << 10 << 0 << QString();
    QTest::newRow("screened by Janbu") << true << 100 << 50 << 0 << QString();
    QTest::newRow("nothing judged") << false << 0 << 3 << 0 << QString();
}

void TestBlockSearch::thoroughWarningAboveATenthRefused() {
    QFETCH(bool, inOrder);
    QFETCH(int, judged);
    QFETCH(int, noBracket);
    QFETCH(int, unsolved);
    QFETCH(QString, warning);
    QCOMPARE(tarvelo::AnalysisRuns::blockThoroughWarning(refusals(inOrder, judged, {noBracket}, unsolved)), warning);
}

void TestBlockSearch::warningReachesTheCaseAndTheMorgensternPriceRows() {
    Fixture f;
    f.services.populateResultsTable(
        {{slope_stability::Method::bishop, {}}, {slope_stability::Method::morgenstern_price, {}}}, QString(), false,
        nullptr);
    f.runs.noteBlockSearchWarnings(refusals(false, 20, {0, 0, 0, 3}, 0));
    const QString warning =
        QStringLiteral("Thorough refused 15.0% of trials > 10%: this section is hard for the method of slices");
    QCOMPARE(f.services.warning, warning);
    QCOMPARE(f.openCase().warnings, QStringList{warning});
    QCOMPARE(f.services.table.item(1, 3)->text(), QStringLiteral("note  ") + warning);
    QCOMPARE(f.services.table.item(1, 3)->foreground().color(), QColor(170, 102, 0));
    QCOMPARE(f.services.table.item(0, 3)->text(), QStringLiteral("note"));

    // A search without the warning clears it.
    f.runs.noteBlockSearchWarnings(refusals(false, 20, {0, 0, 0, 2}, 0));
    QVERIFY(f.services.warning.isEmpty());
}

QTEST_MAIN(TestBlockSearch)
#include "tst_blocksearch.moc"
