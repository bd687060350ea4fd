// The same section drawn falling to the right and drawn falling to the left (every x negated, with
// every input and search setting that holds one) gives the same F.S. by every method, whatever the
// run: a specified circle, the grid, entry-exit and block searches, a polyline surface and an
// optimised search, with a load, an anchor, a crack line and a water table. A circle a search
// found, checked as a Specified circle, gives the F.S. the search found whichever way the slope
// faces, and a block search reports its wedge angles as the section is drawn.
#include "WindowTestCase.h"

#include "app/ProjectFiles.h"
#include "canvas/SlopeCanvas.h"
#include "document/ProjectDocument.h"
#include "inputs/SearchPage.h"
#include "runs/AnalysisRuns.h"
#include "tests/support/homogeneous_slope.h"
#include "widgets/StatusLine.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QMessageBox>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

namespace {

using tarvelo::ProjectState;
using tarvelo::SearchSettings;
using tarvelo::SlipSurfaceSettings;

const tarvelo::ProjectDocument::Parts kEveryPart =
    tarvelo::ProjectDocument::Section | tarvelo::ProjectDocument::Materials | tarvelo::ProjectDocument::Water |
    tarvelo::ProjectDocument::Loads | tarvelo::ProjectDocument::Reinforcement |
    tarvelo::ProjectDocument::AnalysisSettings;

// Short searches: three increments each way, three tangent lines.
void shortGrid(ProjectState &state) {
    state.analysis.search.method = SearchSettings::GridSearch;
    state.analysis.search.gridXInc = 3;
    state.analysis.search.gridYInc = 3;
    state.analysis.search.radii = 3;
}

void shortEntryExit(ProjectState &state) {
    state.analysis.search.method = SearchSettings::EntryExitSearch;
    state.analysis.search.entryExit.leftInc = 3;
    state.analysis.search.entryExit.rightInc = 3;
    state.analysis.search.entryExit.radiusInc = 3;
}

// A surcharge behind the crest, an anchor through the face, a dry crack line under the crest and a
// water table falling towards the toe.
void addInputs(ProjectState &state) {
    state.liveLoads = {{4.0, 11.0, 20.0}};
    slope_stability::Reinforcement anchor;
    anchor.x1 = 25.5;
    anchor.y1 = 8.0;
    anchor.x2 = 4.0;
    anchor.y2 = 6.0;
    anchor.capacity = 80.0;
    state.reinforcements = {anchor};
    state.tensionCrack.enabled = true;
    state.tensionCrack.line = {{0.0, 13.0}, {14.0, 13.0}};
    state.water.mode = tarvelo::PorePressureMode::WaterTable;
    state.water.waterTablePoints = {{0.0, 11.0}, {30.0, 4.0}, {50.0, 4.0}};
    state.seismic.kh = 0.05;
}

struct MirrorRow {
    const char *name;
    std::function<void(ProjectState &)> settings; // on the slope falling to the right
    int chosenMethod;                             // chosen on the search page once the section is in; -1: none
};

const std::vector<MirrorRow> &mirrorRows() {
    static const std::vector<MirrorRow> rows = {
        {"specified circle", [](ProjectState &s) { fixture::specifyCircleThroughFace(s); }, -1},
        {"specified circle with a load, an anchor, a crack line and water",
         [](ProjectState &s) {
             fixture::specifyCircleThroughFace(s);
             addInputs(s);
         },
         -1},
        {"grid search, automatic box, with every input",
         [](ProjectState &s) {
             shortGrid(s);
             addInputs(s);
         },
         -1},
        {"grid search, typed box and tangent range, slip limits",
         [](ProjectState &s) {
             shortGrid(s);
             SearchSettings &search = s.analysis.search;
             search.gridAuto = false;
             search.gridXcMin = 18.0;
             search.gridXcMax = 34.0;
             search.gridYcMin = 20.0;
             search.gridYcMax = 36.0;
             search.depthAuto = false;
             search.depthMinY = 10.0;
             search.depthMaxY = 2.0;
             s.analysis.filters.limitsEnabled = true;
             s.analysis.filters.limitLeft = 3.0;
             s.analysis.filters.limitRight = 44.0;
         },
         -1},
        {"grid search in a polygon",
         [](ProjectState &s) {
             shortGrid(s);
             SearchSettings &search = s.analysis.search;
             search.gridPolygonEnabled = true;
             search.gridPolygonPoints = {{16.0, 20.0}, {38.0, 22.0}, {34.0, 40.0}, {18.0, 37.0}};
         },
         -1},
        {"grid search on a file's grid of centres and radius lines",
         [](ProjectState &s) {
             shortGrid(s);
             slope_stability::GridSearchParams::SlopeWGrid grid;
             grid.ul = {20.0, 36.0};
             grid.ll = {18.0, 22.0};
             grid.lr = {34.0, 24.0};
             grid.x_inc = 3;
             grid.y_inc = 2;
             grid.r_ul = {10.0, 12.0};
             grid.r_ur = {30.0, 8.0};
             grid.r_ll = {12.0, 4.0};
             grid.r_lr = {40.0, 2.0};
             grid.r_inc = 2;
             s.analysis.search.slopewGrid = grid;
             s.analysis.search.slopewGridEnabled = true;
         },
         -1},
        {"entry-exit search, ranges from the section", [](ProjectState &s) { shortEntryExit(s); }, -1},
        {"entry-exit search, typed ranges",
         [](ProjectState &s) {
             shortEntryExit(s);
             tarvelo::EntryExitSettings &entryExit = s.analysis.search.entryExit;
             entryExit.rangesSet = true;
             entryExit.ranges = {2.0, 15.0, 13.0, 15.0, 31.0, 5.0, 45.0, 5.0};
             entryExit.leftInc = 4;
             entryExit.rightInc = 2;
         },
         -1},
        {"block search, built-in grids placed on the section", [](ProjectState &) {}, SearchSettings::BlockSearch},
        {"block search, typed grids and axis",
         [](ProjectState &s) {
             s.analysis.search.method = SearchSettings::BlockSearch;
             s.analysis.search.blockLeft = {7.0, 12.0, 7.0, 7.0, 13.0, 7.0, 2, 2, 110.0, 140.0, 2};
             s.analysis.search.blockRight = {30.0, 4.0, 30.0, 1.0, 38.0, 1.0, 1, 2, 10.0, 40.0, 2};
             s.analysis.slipSurface.axisX = 24.0;
             s.analysis.slipSurface.axisY = 27.0;
         },
         -1},
        {"optimised block search on the placed grids", [](ProjectState &s) { s.analysis.search.optimize = true; },
         SearchSettings::BlockSearch},
        {"polyline surface about its axis",
         [](ProjectState &s) {
             s.analysis.slipSurface.shape = SlipSurfaceSettings::Polyline;
             s.analysis.slipSurface.points = {{5.0, 15.0}, {14.0, 6.0}, {28.0, 3.0}, {36.0, 5.0}};
             s.analysis.slipSurface.axisX = 22.0;
             s.analysis.slipSurface.axisY = 28.0;
             addInputs(s);
         },
         -1},
        {"optimised grid search",
         [](ProjectState &s) {
             shortGrid(s);
             s.analysis.search.optimize = true;
         },
         -1},
    };
    return rows;
}

std::pair<double, double> mirrored(std::pair<double, double> p) {
    return {-p.first, p.second};
}

// The section and everything on it drawn the other way round, written out field by field so that a
// setting the window forgets to turn shows here as a different F.S.
void mirrorState(ProjectState &state) {
    for (slope_stability::RegionPoint &point : state.points)
        point.x = -point.x;
    for (auto &point : state.water.waterTablePoints)
        point = mirrored(point);
    std::sort(state.water.waterTablePoints.begin(), state.water.waterTablePoints.end());
    for (auto &point : state.tensionCrack.line)
        point = mirrored(point);
    std::sort(state.tensionCrack.line.begin(), state.tensionCrack.line.end());
    for (slope_stability::LiveLoad &load : state.liveLoads)
        load = {-load.x_end, -load.x_start, load.q};
    for (slope_stability::Reinforcement &element : state.reinforcements) {
        element.x1 = -element.x1;
        element.x2 = -element.x2;
    }

    tarvelo::AnalysisSettings &analysis = state.analysis;
    analysis.trialCircle.xc = -analysis.trialCircle.xc;
    SlipSurfaceSettings &slip = analysis.slipSurface;
    for (tarvelo::XYPoint &point : slip.points)
        point.x = -point.x;
    std::sort(slip.points.begin(), slip.points.end(),
              [](const tarvelo::XYPoint &a, const tarvelo::XYPoint &b) { return a.x < b.x; });
    slip.axisX = -slip.axisX;

    SearchSettings &search = analysis.search;
    const double xcMin = search.gridXcMin;
    search.gridXcMin = -search.gridXcMax;
    search.gridXcMax = -xcMin;
    for (tarvelo::XYPoint &point : search.gridPolygonPoints)
        point.x = -point.x;
    if (search.slopewGrid) {
        // A parallelogram named from its lower-left corner: the lower-right one takes its place.
        auto &g = *search.slopewGrid;
        using Point = slope_stability::GridSearchParams::SlopeWGrid::Point;
        const Point ul = g.ul, ll = g.ll, lr = g.lr;
        g.ll = {-lr.x, lr.y};
        g.lr = {-ll.x, ll.y};
        g.ul = {-(ul.x + lr.x - ll.x), ul.y + lr.y - ll.y};
        for (Point *end : {&g.r_ul, &g.r_ur, &g.r_ll, &g.r_lr})
            end->x = -end->x;
        std::swap(g.r_ul, g.r_ur);
        std::swap(g.r_ll, g.r_lr);
    }
    tarvelo::EntryExitSettings &entryExit = search.entryExit;
    const std::array<double, 8> r = entryExit.ranges;
    // The right range, turned, is the left one now; each runs from its smaller x.
    entryExit.ranges = {-r[6], r[7], -r[4], r[5], -r[2], r[3], -r[0], r[1]};
    std::swap(entryExit.leftInc, entryExit.rightInc);
    // The crest's grid is on the right now: its corners turned, its angles a measured from +x now
    // 180 - a, each grid still named from its upper-left corner.
    const auto turned = [](const slope_stability::BlockGrid &g) {
        slope_stability::BlockGrid m = g;
        m.ul_x = -(g.ul_x + g.lr_x - g.ll_x);
        m.ll_x = -g.lr_x;
        m.lr_x = -g.ll_x;
        m.ul_y = g.ul_y + g.lr_y - g.ll_y;
        m.ll_y = g.lr_y;
        m.lr_y = g.ll_y;
        m.angle1 = 180.0 - g.angle1;
        m.angle2 = 180.0 - g.angle2;
        return m;
    };
    const slope_stability::BlockGrid left = search.blockLeft;
    search.blockLeft = turned(search.blockRight);
    search.blockRight = turned(left);
    tarvelo::SlipFilters &filters = analysis.filters;
    const double limitLeft = filters.limitLeft;
    filters.limitLeft = -filters.limitRight;
    filters.limitRight = -limitLeft;

    // A surface the user places follows the setting; a search on a one-way slope decides alone.
    const bool userPlaced =
        search.method == SearchSettings::SpecifiedCircle || slip.shape == SlipSurfaceSettings::Polyline;
    analysis.reversed = userPlaced;
}

using MethodFs = std::map<QString, std::optional<double>>;

// Every method's F.S. in the results table, by method name (none where it was refused).
MethodFs tableFs(const QTableWidget *table) {
    MethodFs rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem *method = table->item(row, 1);
        const QTableWidgetItem *fs = table->item(row, 2);
        if (!method || !fs)
            continue;
        // A refused cell keeps a text where a number's cell keeps the number.
        const QVariant data = fs->data(Qt::UserRole);
        rows[method->text()] = data.isValid() && data.typeId() != QMetaType::QString
                                   ? std::optional<double>(data.toDouble())
                                   : std::nullopt;
    }
    return rows;
}

bool sameFs(std::optional<double> a, std::optional<double> b) {
    if (!a || !b)
        return !a && !b;
    return std::abs(*a - *b) <= 1e-9 * std::max(1.0, std::abs(*a));
}

QString describe(const MethodFs &rows) {
    QStringList parts;
    for (const auto &[method, fs] : rows)
        parts << method + QLatin1Char(' ') + (fs ? QString::number(*fs, 'g', 12) : QStringLiteral("refused"));
    return parts.join(QStringLiteral(", "));
}

QComboBox *methodCombo(MainWindow &window) {
    return window.parts().searchPage->findChild<QComboBox *>(QStringLiteral("searchMethodCombo"));
}

QString directionShown(MainWindow &window) {
    const auto *label = window.findChild<QLabel *>(QStringLiteral("analysisDirectionLabel"));
    return label ? label->text() : QString();
}

} // namespace

class TestMirroredRuns : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void mirroredSectionGivesTheSameFs_data();
    void mirroredSectionGivesTheSameFs();
    void foundCircleChecksAsSpecifiedCircle_data();
    void foundCircleChecksAsSpecifiedCircle();
    void blockWedgeAnglesAreThoseOfTheSectionAsDrawn();

private:
    // A fresh window on the slope, falling left when mirror, set by settings and run with F5.
    MethodFs runOnSlope(const MirrorRow &row, bool mirror, std::optional<double> *critical);
    // F5 pressed on the shown window; a box the run puts up is answered with OK and named in boxes.
    void pressF5() {
        QTimer answer;
        connect(&answer, &QTimer::timeout, this, [this] {
            if (auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget())) {
                boxes << box->objectName();
                box->button(QMessageBox::Ok) ? box->button(QMessageBox::Ok)->click() : box->reject();
            }
        });
        answer.start(20);
        QTest::keyClick(window_.get(), Qt::Key_F5);
    }
    QStringList boxes;
};

MethodFs TestMirroredRuns::runOnSlope(const MirrorRow &row, bool mirror, std::optional<double> *critical) {
    window_ = std::make_unique<MainWindow>();
    tarvelo::ProjectDocument *document = window_->document();
    ProjectState &state = document->edit();
    fixture::drawHomogeneousSlope(state);
    row.settings(state);
    if (mirror) {
        mirrorState(state);
        // Grids the user never set are the built-in ones whichever way the slope faces.
        if (row.chosenMethod == SearchSettings::BlockSearch) {
            state.analysis.search.blockLeft = SearchSettings().blockLeft;
            state.analysis.search.blockRight = SearchSettings().blockRight;
        }
    }
    document->notifyChanged(kEveryPart);
    if (row.chosenMethod >= 0)
        methodCombo(*window_)->setCurrentIndex(row.chosenMethod);
    if (!showForKeys())
        return {};
    pressF5();
    *critical = document->cases().front().criticalFs;
    return tableFs(table());
}

void TestMirroredRuns::mirroredSectionGivesTheSameFs_data() {
    QTest::addColumn<int>("row");
    for (std::size_t i = 0; i < mirrorRows().size(); ++i)
        QTest::newRow(mirrorRows()[i].name) << int(i);
}

void TestMirroredRuns::mirroredSectionGivesTheSameFs() {
    QFETCH(int, row);
    const MirrorRow &setup = mirrorRows()[std::size_t(row)];
    std::optional<double> rightCritical;
    const MethodFs right = runOnSlope(setup, false, &rightCritical);
    QVERIFY2(rightCritical, qPrintable(window_->statusLine()->text()));
    QVERIFY(!window_->parts().analysisRuns->isDirectionReversed());
    std::optional<double> leftCritical;
    const MethodFs left = runOnSlope(setup, true, &leftCritical);
    QVERIFY(window_->parts().analysisRuns->isDirectionReversed());
    QVERIFY2(leftCritical, qPrintable(window_->statusLine()->text()));
    QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(QStringLiteral(", "))));

    QVERIFY2(sameFs(leftCritical, rightCritical), qPrintable(QStringLiteral("critical %1 facing right, %2 facing left")
                                                                 .arg(*rightCritical, 0, 'g', 12)
                                                                 .arg(*leftCritical, 0, 'g', 12)));
    QVERIFY(right.size() >= 5);
    bool same = right.size() == left.size();
    for (const auto &[method, fs] : right)
        same = same && left.count(method) && sameFs(left.at(method), fs);
    QVERIFY2(same,
             qPrintable(QStringLiteral("facing right: %1\nfacing left: %2").arg(describe(right), describe(left))));
}

void TestMirroredRuns::foundCircleChecksAsSpecifiedCircle_data() {
    QTest::addColumn<int>("method");
    QTest::addColumn<bool>("mirror");
    QTest::addColumn<bool>("reopen");
    QTest::newRow("grid search, facing right") << int(SearchSettings::GridSearch) << false << false;
    QTest::newRow("grid search, facing left") << int(SearchSettings::GridSearch) << true << false;
    QTest::newRow("entry-exit search, facing right") << int(SearchSettings::EntryExitSearch) << false << false;
    QTest::newRow("entry-exit search, facing left") << int(SearchSettings::EntryExitSearch) << true << false;
    QTest::newRow("entry-exit search, facing left, saved and opened again")
        << int(SearchSettings::EntryExitSearch) << true << true;
}

void TestMirroredRuns::foundCircleChecksAsSpecifiedCircle() {
    QFETCH(int, method);
    QFETCH(bool, mirror);
    QFETCH(bool, reopen);
    tarvelo::ProjectDocument *document = window_->document();
    ProjectState &state = document->edit();
    fixture::drawHomogeneousSlope(state);
    if (method == SearchSettings::GridSearch)
        shortGrid(state);
    else
        shortEntryExit(state);
    if (mirror)
        mirrorState(state); // the direction left at Left to right: the slope decides
    QVERIFY(!state.analysis.reversed);
    document->notifyChanged(kEveryPart);
    QVERIFY(showForKeys());
    pressF5();
    const std::optional<double> found = document->cases().front().criticalFs;
    QVERIFY2(found, qPrintable(window_->statusLine()->text()));
    const MethodFs searched = tableFs(table());
    const tarvelo::TrialCircle circle = document->state().analysis.trialCircle;

    if (reopen) {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("found.tvlp"));
        QVERIFY(window_->projectFiles()->writeProjectToPath(path));
        window_ = std::make_unique<MainWindow>();
        document = window_->document();
        QString error;
        QVERIFY2(window_->projectFiles()->openProjectFile(path, &error), qPrintable(error));
        QVERIFY(showForKeys());
    }

    const bool reversedBefore = document->state().analysis.reversed;
    const int stepsBefore = document->undoStack()->index();
    // The grid search's contour on the section, shown from the menu.
    QAction *contour = nullptr;
    for (QAction *action : window_->findChildren<QAction *>())
        if (action->text() == QStringLiteral("Show F.S. c&ontour"))
            contour = action;
    QVERIFY(contour);
    if (method == SearchSettings::GridSearch && !contour->isChecked())
        contour->trigger();
    const auto contourCentres = [this] {
        SlopeCanvas::PointList centres;
        for (const SlopeCanvas::ContourGrid &grid : window_->canvas()->resultsShown().contourGrids)
            centres.insert(centres.end(), grid.centres.begin(), grid.centres.end());
        return centres;
    };
    const SlopeCanvas::PointList contourBefore = contourCentres();
    QCOMPARE(contourBefore.empty(), method != SearchSettings::GridSearch);

    methodCombo(*window_)->setCurrentIndex(SearchSettings::SpecifiedCircle);
    QCOMPARE(document->state().analysis.trialCircle.xc, circle.xc);
    // The circle keeps the direction it was found in, and the bar says so.
    QCOMPARE(window_->parts().analysisRuns->isDirectionReversed(), mirror);
    QCOMPARE(directionShown(*window_), mirror ? QStringLiteral("Right to Left") : QStringLiteral("Left to Right"));
    // The search's contour, hidden and shown again, stays where the search put it.
    if (contour->isChecked()) {
        contour->trigger();
        contour->trigger();
        const SlopeCanvas::PointList contourAfter = contourCentres();
        QVERIFY(contourAfter.empty() || contourAfter == contourBefore);
    }
    pressF5();

    const std::optional<double> checked = document->cases().front().criticalFs;
    QVERIFY2(boxes.isEmpty(), qPrintable(boxes.join(QStringLiteral(", "))));
    QVERIFY2(checked, qPrintable(window_->statusLine()->text()));
    QVERIFY2(sameFs(checked, found),
             qPrintable(QStringLiteral("found %1, checked %2").arg(*found, 0, 'g', 12).arg(*checked, 0, 'g', 12)));
    const MethodFs specified = tableFs(table());
    for (const auto &[name, fs] : searched)
        QVERIFY2(
            specified.count(name) && sameFs(specified.at(name), fs),
            qPrintable(QStringLiteral("searched: %1\nspecified: %2").arg(describe(searched), describe(specified))));

    // Undone, the method and the direction go back together.
    while (document->undoStack()->index() > stepsBefore)
        document->undoStack()->undo();
    QCOMPARE(document->state().analysis.search.method, method);
    QCOMPARE(document->state().analysis.reversed, reversedBefore);
}

void TestMirroredRuns::blockWedgeAnglesAreThoseOfTheSectionAsDrawn() {
    // One left grid point and one right grid point, one angle each: the block found is the one formed.
    const auto blockAngles = [this](bool mirror) {
        window_ = std::make_unique<MainWindow>();
        tarvelo::ProjectDocument *document = window_->document();
        ProjectState &state = document->edit();
        fixture::drawHomogeneousSlope(state);
        state.analysis.search.method = SearchSettings::BlockSearch;
        state.analysis.search.blockLeft = {10.0, 8.0, 10.0, 8.0, 10.0, 8.0, 0, 0, 130.0, 130.0, 0};
        state.analysis.search.blockRight = {32.0, 3.0, 32.0, 3.0, 32.0, 3.0, 0, 0, 20.0, 20.0, 0};
        if (mirror)
            mirrorState(state);
        document->notifyChanged(kEveryPart);
        if (!showForKeys())
            return QString();
        pressF5();
        return document->cases().front().gleChoiceLine;
    };
    const QString right = blockAngles(false);
    QVERIFY2(right.contains(QStringLiteral("wedge angles 130.00 (left) and 20.00 (right) degrees")), qPrintable(right));
    const QString left = blockAngles(true);
    QVERIFY2(left.contains(QStringLiteral("wedge angles 160.00 (left) and 50.00 (right) degrees")), qPrintable(left));
}

QTEST_MAIN(TestMirroredRuns)
#include "moc_WindowTestCase.cpp"
#include "tst_mirroredruns.moc"
