// Runs through the whole window: F5 on a specified circle gives, method by method, the F.S. the
// engine gives when called directly; the same slope drawn right to left gives the same F.S.; a
// batch of two ticked cases fills the results table with the rows of both.
#include "WindowTestCase.h"

#include "app/MainWindow.h"
#include "app/ProjectFiles.h"
#include "canvas/SlopeCanvas.h"
#include "document/CaseInputsPrint.h"
#include "document/ProjectDocument.h"
#include "document/ProjectJson.h"
#include "document/ResultRows.h"
#include "engine/analysis_slices.h"
#include "engine/core.h"
#include "inputs/AnalysisPage.h"
#include "inputs/GeometryPage.h"
#include "inputs/LoadsPage.h"
#include "inputs/MaterialsPage.h"
#include "inputs/ReinforcePage.h"
#include "inputs/SearchPage.h"
#include "inputs/SlipSurfacePage.h"
#include "inputs/WaterPage.h"
#include "results/CasesPanel.h"
#include "runs/AnalysisRuns.h"
#include "widgets/StatusLine.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>
#include <QWindow>
#include <QtTest>
#include <qpa/qwindowsysteminterface.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

struct Circle {
    double xc;
    double yc;
    double R;
};

// A homogeneous slope falling to the right: ground at y 15 up to x 15, at y 5 from x 30.
// mirror: drawn the other way round (x negated), with the direction set right to left.
void drawSlope(tarvelo::ProjectState &state, bool mirror, const Circle &circle) {
    const double s = mirror ? -1.0 : 1.0;
    state.points = {{1, 0.0, 0.0},      {2, s * 50.0, 0.0},  {3, s * 50.0, 5.0},
                    {4, s * 30.0, 5.0}, {5, s * 15.0, 15.0}, {6, 0.0, 15.0}};
    slope_stability::Region soil;
    soil.id = 1;
    soil.point_ids = {1, 2, 3, 4, 5, 6};
    soil.unit_weight = 18.0;
    soil.c = 10.0;
    soil.phi_deg = 30.0;
    state.regions = {soil};
    state.regionMaterialIds = {-1};
    state.analysis.reversed = mirror;
    state.analysis.sliceCount = 30;
    state.analysis.search.method = tarvelo::SearchSettings::SpecifiedCircle;
    state.analysis.trialCircle = {true, s * circle.xc, circle.yc, circle.R};
}

const tarvelo::ProjectDocument::Parts kEveryPart =
    tarvelo::ProjectDocument::Section | tarvelo::ProjectDocument::Materials | tarvelo::ProjectDocument::Water |
    tarvelo::ProjectDocument::Loads | tarvelo::ProjectDocument::Reinforcement |
    tarvelo::ProjectDocument::AnalysisSettings;

// The engine on the slope as drawn left to right, called directly.
std::vector<std::pair<slope_stability::Method, slope_stability::MethodResult>> engineResults(const Circle &circle) {
    tarvelo::ProjectState state;
    drawSlope(state, false, circle);
    const slope_stability::RegionGeometry geometry(state.points, state.regions);
    slope_stability::SlipSurfaceSpec spec;
    spec.circular = true;
    spec.xc = circle.xc;
    spec.yc = circle.yc;
    spec.R = circle.R;
    slope_stability::AnalysisSliceOptions slicing;
    slicing.n_slices = 30;
    slicing.angle_deg = 60.0;
    const auto slices = slope_stability::generate_analysis_slices(geometry, spec, {}, slicing).slices;
    slope_stability::AnalyzeOptions options;
    options.janbu_soil_type = slope_stability::JanbuSoilType::CohesionAndFriction;
    options.janbu_corrected = true;
    options.interslice_scheme = slope_stability::IntersliceScheme::SolvedFarShear;
    options.m_alpha_floor = 0.0;
    options.lambda_tolerance = 1e-5;
    return slope_stability::analyze_all_methods(slices, options);
}

struct Row {
    QString caseName;
    QString method;
    std::optional<double> fs;
};

std::vector<Row> tableRows(const QTableWidget *table) {
    std::vector<Row> rows;
    for (int row = 0; row < table->rowCount(); ++row) {
        Row r;
        if (const QTableWidgetItem *item = table->item(row, 0))
            r.caseName = item->text();
        if (const QTableWidgetItem *item = table->item(row, 1))
            r.method = item->text();
        if (const QTableWidgetItem *item = table->item(row, 2)) {
            const QVariant data = item->data(Qt::UserRole);
            if (data.isValid() && data.typeId() != QMetaType::QString)
                r.fs = data.toDouble();
        }
        rows.push_back(r);
    }
    return rows;
}

// Every method the engine answers has a row of that case with its F.S.; a method it does not
// answer has none with a number.
void compareWithEngine(const std::vector<Row> &rows, const QString &caseName, const Circle &circle) {
    const auto results = engineResults(circle);
    int answered = 0;
    for (const auto &[method, result] : results) {
        if (!std::isfinite(result.fs) || result.note)
            continue;
        ++answered;
        const bool found = std::any_of(rows.begin(), rows.end(), [&](const Row &row) {
            return row.caseName == caseName && row.fs && std::abs(*row.fs - result.fs) <= 1e-9 * result.fs;
        });
        QVERIFY2(found, qPrintable(QStringLiteral("%1: no row with F.S. %2")
                                       .arg(QString::fromStdString(result.name))
                                       .arg(result.fs, 0, 'g', 12)));
    }
    QCOMPARE(answered, 5); // the circle cuts the slope's face: every method answers
}

// Stiff soil on a 1 m seam of soft clay that comes out at the toe, searched by blocks judged one
// and all: Morgenstern-Price refuses many of them, and the run warns of it.
void drawSeamForThoroughBlocks(tarvelo::ProjectState &state) {
    state.points = {{1, -20.0, 0.0},  {2, 60.0, 0.0},  {3, 60.0, 9.5},  {4, -20.0, 9.5}, {5, 60.0, 10.5},
                    {6, -20.0, 10.5}, {7, 26.0, 10.5}, {8, 10.0, 16.0}, {9, -20.0, 16.0}};
    const auto soil = [](int id, std::vector<int> ids, double gamma, double c, double phi) {
        slope_stability::Region region;
        region.id = id;
        region.point_ids = std::move(ids);
        region.unit_weight = gamma;
        region.c = c;
        region.phi_deg = phi;
        return region;
    };
    state.regions = {soil(1, {6, 7, 8, 9}, 19.0, 25.0, 35.0), soil(2, {4, 3, 5, 7, 6}, 18.0, 0.0, 8.0),
                     soil(3, {1, 2, 3, 4}, 20.0, 40.0, 35.0)};
    state.regionMaterialIds = {-1, -1, -1};
    state.analysis.search.method = tarvelo::SearchSettings::BlockSearch;
    state.analysis.search.thorough = true;
}

// The section drawn the other way round: every x negated, the block grids with it (the left grid
// takes the right one's place), the direction setting left as it was.
void mirrorSection(tarvelo::ProjectState &state) {
    for (slope_stability::RegionPoint &point : state.points)
        point.x = -point.x;
    const auto mirrored = [](const slope_stability::BlockGrid &g) {
        slope_stability::BlockGrid m = g;
        m.ul_x = -g.ul_x;
        m.ll_x = -g.ll_x;
        m.lr_x = -g.lr_x;
        m.angle1 = 180.0 - g.angle1;
        m.angle2 = 180.0 - g.angle2;
        return m;
    };
    tarvelo::SearchSettings &search = state.analysis.search;
    const slope_stability::BlockGrid left = search.blockLeft;
    search.blockLeft = mirrored(search.blockRight);
    search.blockRight = mirrored(left);
    state.analysis.slipSurface.axisX = -state.analysis.slipSurface.axisX;
}

// A dam: crest at y 15 from x 30 to 40, faces down to berms at y 5 on both sides; the circle is given as
// drawn, with Analysis direction left to right.
void drawDam(tarvelo::ProjectState &state, const Circle &circle) {
    state.points = {{1, 0.0, 0.0},   {2, 70.0, 0.0},  {3, 70.0, 5.0}, {4, 55.0, 5.0},
                    {5, 40.0, 15.0}, {6, 30.0, 15.0}, {7, 15.0, 5.0}, {8, 0.0, 5.0}};
    slope_stability::Region soil;
    soil.id = 1;
    soil.point_ids = {1, 2, 3, 4, 5, 6, 7, 8};
    soil.unit_weight = 18.0;
    soil.c = 10.0;
    soil.phi_deg = 30.0;
    state.regions = {soil};
    state.regionMaterialIds = {-1};
    state.analysis.reversed = false;
    state.analysis.sliceCount = 30;
    state.analysis.search.method = tarvelo::SearchSettings::SpecifiedCircle;
    state.analysis.trialCircle = {true, circle.xc, circle.yc, circle.R};
}

// The data rows of a test that runs on the slope as drawn and on its mirror image.
void addMirrorRows() {
    QTest::addColumn<bool>("mirror");
    QTest::newRow("left to right") << false;
    QTest::newRow("drawn right to left") << true;
}

bool rowWarned(const QTableWidget *table, int row) {
    const QTableWidgetItem *note = table->item(row, 3);
    return note && note->text().contains(QStringLiteral("Thorough refused"));
}

// Ticked cases of short grid searches (five unless told), the first open.
void tickShortGridCases(tarvelo::ProjectDocument *document, int count = 5) {
    std::vector<tarvelo::AnalysisCase> cases;
    for (int i = 0; i < count; ++i) {
        tarvelo::ProjectState state;
        drawSlope(state, false, {25.0, 25.0 + i, 21.2});
        state.analysis.search.method = tarvelo::SearchSettings::GridSearch;
        state.analysis.search.gridXInc = 3;
        state.analysis.search.gridYInc = 3;
        state.analysis.search.radii = 3;
        tarvelo::AnalysisCase entry;
        entry.name = QStringLiteral("Case %1").arg(i + 1);
        entry.state = tarvelo::projectToJsonString(state);
        entry.checked = true;
        cases.push_back(entry);
        if (i == 0)
            document->edit() = state; // the open case is the one on screen
    }
    document->notifyChanged(kEveryPart);
    document->setCases(cases, 0);
}

// What the input pages show: every field, box, choice and table cell, named by where it is.
QStringList pagesShown(const MainWindow &window) {
    // Cell widgets a refresh replaced are still children until their deletion is delivered.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    const tarvelo::WindowParts &parts = window.parts();
    const std::vector<std::pair<const char *, const QWidget *>> pages = {
        {"geometry", parts.geometryPage}, {"materials", parts.materialsPage}, {"water", parts.waterPage},
        {"loads", parts.loadsPage},       {"reinforce", parts.reinforcePage}, {"analysis", parts.analysisPage},
        {"slip", parts.slipSurfacePage},  {"search", parts.searchPage}};
    QStringList shown;
    for (const auto &[pageName, page] : pages) {
        if (!page)
            continue;
        const QString at = QString::fromLatin1(pageName) + QLatin1Char('/');
        for (const QAbstractSpinBox *spin : page->findChildren<QAbstractSpinBox *>())
            shown << at + spin->objectName() + QLatin1Char('=') + spin->text();
        for (const QLineEdit *edit : page->findChildren<QLineEdit *>()) {
            if (!qobject_cast<QAbstractSpinBox *>(edit->parent()))
                shown << at + edit->objectName() + QLatin1Char('=') + edit->text();
        }
        for (const QComboBox *combo : page->findChildren<QComboBox *>())
            shown << at + combo->objectName() + QLatin1Char('=') + combo->currentText();
        for (const QCheckBox *box : page->findChildren<QCheckBox *>())
            shown << at + box->objectName() + QLatin1Char('=') + QString::number(box->isChecked());
        for (const QAbstractItemView *view : page->findChildren<QAbstractItemView *>()) {
            const QAbstractItemModel *model = view->model();
            if (!model)
                continue;
            for (int row = 0; row < model->rowCount(); ++row) {
                for (int column = 0; column < model->columnCount(); ++column)
                    shown << at + view->objectName() + QStringLiteral("[%1,%2]=").arg(row).arg(column) +
                                 model->index(row, column).data().toString();
            }
        }
    }
    return shown;
}

// Whether a progress dialog is up once every timed showing still running has had a tick: the run's
// clock is already past the delay, so a tick is all such a showing needs to bring its dialog up.
bool progressUpAfterATick(const QWidget &window) {
    for (QProgressDialog *dialog : window.findChildren<QProgressDialog *>()) {
        auto *showTimer = dialog->findChild<QTimer *>(QStringLiteral("searchProgressShowTimer"));
        if (showTimer && showTimer->isActive()) {
            QSignalSpy tick(showTimer, &QTimer::timeout);
            tick.wait();
        }
    }
    for (const QProgressDialog *dialog : window.findChildren<QProgressDialog *>()) {
        if (dialog->isVisible())
            return true;
    }
    return false;
}

// Answers each question box that comes up (looked for every 10 ms) with the button answer gives for its
// name, and lists the names in asked.
void answerQuestions(QTimer &timer, QStringList &asked,
                     std::function<QMessageBox::StandardButton(const QString &)> answer) {
    QObject::connect(&timer, &QTimer::timeout, [&asked, answer] {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        asked << box->objectName();
        box->button(answer(box->objectName()))->click();
    });
    timer.start(10);
}

// Yes to cancelling the run, then Discard to the unsaved changes.
QMessageBox::StandardButton cancelRunAndDiscard(const QString &box) {
    return box == QLatin1String("saveChangesBox") ? QMessageBox::Discard : QMessageBox::Yes;
}

// The Edit menu's command whose text starts with prefix ("&Undo", "&Redo"), as the menu bar holds it.
QAction *menuCommand(QMainWindow *window, QLatin1String prefix) {
    for (QAction *menu : window->menuBar()->actions())
        for (QAction *action : menu->menu() ? menu->menu()->actions() : QList<QAction *>())
            if (action->text().startsWith(prefix))
                return action;
    return nullptr;
}

} // namespace

class TestRuns : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void specifiedCircleGivesTheEnginesFs_data();
    void specifiedCircleGivesTheEnginesFs();
    void modifiedMarkFollowsTheSavedContent();
    void batchOfTwoTickedCasesFillsTheTable();
    void batchRunAgainGivesTheSameResults();
    void batchReadsEachCaseAsThePlainWriterWritesIt();
    void statusLineComesBackWithTheBatchsClosingLine();
    void batchShowsOneDialogNamingTheCase_data();
    void batchShowsOneDialogNamingTheCase();
    void batchPaintsTheDialogButNotTheCasesItLeaves();
    void batchDialogShowsNamesAsTextAndEachCaseFromNought();
    void boxInABatchIsShownOverAPaintedWindow();
    void batchLeavesThePagesShowingTheOpenCase();
    void batchStepsGoBackCaseByCase();
    void undoAndRedoShowTheOpenCasesStoredResults_data();
    void undoAndRedoShowTheOpenCasesStoredResults();
    void canvasAndLabelsReachTheRuns();
    void runHoldsTheCaseListModelessWindowsAndClosing();
    void closeDuringRunCancelsItWhenAsked();
    void blockWarningStaysWithItsCase();
    void criticalSlipLineWithACrack_data();
    void criticalSlipLineWithACrack();
    void closeBoxDuringRunAsksToCancel_data();
    void closeBoxDuringRunAsksToCancel();
    void searchOnLeftFacingSlopeKeepsItsResult_data();
    void searchOnLeftFacingSlopeKeepsItsResult();
    void fastRefusalBoxIsNotCoveredByProgress_data();
    void fastRefusalBoxIsNotCoveredByProgress();
    void gleMethodsNameAReversedDrivingForce_data();
    void gleMethodsNameAReversedDrivingForce();
    void noFsWhereAWeightedSliceHasANonPositiveMAlpha();
    void progressDialogIsKeptOverTheWindow_data();
    void progressDialogIsKeptOverTheWindow();
};

void TestRuns::specifiedCircleGivesTheEnginesFs_data() {
    addMirrorRows();
}

void TestRuns::specifiedCircleGivesTheEnginesFs() {
    QFETCH(bool, mirror);
    const Circle circle{25.0, 25.0, 21.2};
    tarvelo::ProjectDocument *document = window_->document();
    drawSlope(document->edit(), mirror, circle);
    document->notifyChanged(kEveryPart);

    run();

    const std::vector<Row> rows = tableRows(table());
    compareWithEngine(rows, QStringLiteral("Case 1"), circle);
    // The status line gives the circle as typed, and the case keeps the result.
    const QString typedX = mirror ? QStringLiteral("-25.0000") : QStringLiteral("25.0000");
    QVERIFY2(window_->statusLine()->text().startsWith(
                 QStringLiteral("Case 1: the specified circle at (%1, 25.0000) R 21.2000, ").arg(typedX)),
             qPrintable(window_->statusLine()->text()));
    QCOMPARE(window_->statusLine()->styleSheet(), QStringLiteral("color: #060;"));
    const tarvelo::AnalysisCase &entry = document->cases().front();
    QVERIFY(entry.criticalFs);
    QCOMPARE(entry.criticalFsMethod, QStringLiteral("M-P"));
    QVERIFY(!entry.resultRows.empty());
    QVERIFY(!entry.fullLog.isEmpty());
}

// The modified mark through what the user does: an edit sets it; a value typed back to the saved one, an undo to the
// saved state and File > Save clear it; a run's result and a view shown otherwise are no edit; File > New project and
// an open start unmodified.
void TestRuns::modifiedMarkFollowsTheSavedContent() {
    window_.reset();
    window_ = std::make_unique<MainWindow>();
    drawSlope(window_->document()->edit(), false, {25.0, 25.0, 21.2});
    window_->document()->notifyChanged(kEveryPart);
    window_->document()->takeSnapshotBaseline(); // the state the test starts from
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("marked.tvlp"));
    QVERIFY(window_->projectFiles()->writeProjectToPath(path));
    const auto marked = [this](bool modified) {
        return window_->document()->isModified() == modified &&
               window_->windowTitle().endsWith(QLatin1Char('*')) == modified;
    };
    QVERIFY(marked(false));
    QAbstractItemModel *points = window_->parts().geometryPage->pointsTable()->model();
    const QModelIndex crestY = points->index(4, 2);
    const QString saved = crestY.data().toString();
    const auto type = [&](const QString &text) {
        points->setData(crestY, text);
        QCoreApplication::processEvents();
    };
    QAction *undo = menuCommand(window_.get(), QLatin1String("&Undo"));
    QAction *redo = menuCommand(window_.get(), QLatin1String("&Redo"));
    QVERIFY(undo && redo);

    type(QStringLiteral("16"));
    QVERIFY(marked(true));
    type(saved);
    QVERIFY(marked(false));
    undo->trigger();
    QVERIFY(marked(true));
    undo->trigger();
    QVERIFY(marked(false));
    redo->trigger();
    QVERIFY(marked(true));
    redo->trigger();
    QVERIFY(marked(false));

    run();
    QVERIFY(window_->document()->cases().front().criticalFs);
    QVERIFY(marked(false));
    const int steps = window_->undoStack()->count();
    auto *slipSurfaceShown = window_->findChild<QCheckBox *>(QStringLiteral("showGroup3"));
    QVERIFY(slipSurfaceShown && slipSurfaceShown->isChecked());
    slipSurfaceShown->click();
    QCOMPARE(window_->undoStack()->count(), steps + 1); // a step of its own, which changes no content
    QVERIFY(marked(false));

    type(QStringLiteral("16"));
    QVERIFY(marked(true));
    window_->findChild<QAction *>(QStringLiteral("saveProjectAction"))->trigger();
    QVERIFY(marked(false));
    undo->trigger();
    QVERIFY(marked(true));
    redo->trigger();
    QVERIFY(marked(false));

    menuCommand(window_.get(), QLatin1String("&New project"))->trigger();
    QVERIFY(window_->document()->state().points.empty());
    QVERIFY(marked(false));
    undo->trigger();
    QCOMPARE(window_->document()->projectPath(), path);
    QVERIFY(marked(false));
    type(saved);
    QVERIFY(marked(true));

    QString error;
    QVERIFY2(window_->projectFiles()->openProjectFile(path, &error), qPrintable(error));
    QVERIFY(marked(false));
    type(QStringLiteral("17"));
    QVERIFY(marked(true));
    type(QStringLiteral("16"));
    QVERIFY(marked(false));
}

void TestRuns::batchOfTwoTickedCasesFillsTheTable() {
    const Circle first{25.0, 25.0, 21.2};
    const Circle second{24.0, 28.0, 23.5};
    tarvelo::ProjectDocument *document = window_->document();
    tarvelo::ProjectState other;
    drawSlope(other, false, second);
    tarvelo::AnalysisCase otherCase;
    otherCase.name = QStringLiteral("Case 2");
    otherCase.state = tarvelo::projectToJsonString(other);
    drawSlope(document->edit(), false, first);
    document->notifyChanged(kEveryPart);
    std::vector<tarvelo::AnalysisCase> cases = document->cases();
    cases.push_back(otherCase);
    document->setCases(cases, 0);
    QCOMPARE(document->cases().size(), std::size_t(2));
    QVERIFY(document->cases()[0].checked && document->cases()[1].checked);

    run();

    const std::vector<Row> rows = tableRows(table());
    compareWithEngine(rows, QStringLiteral("Case 1"), first);
    compareWithEngine(rows, QStringLiteral("Case 2"), second);
    // The case open before the run is open again, and its rows come first.
    QCOMPARE(document->openCaseIndex(), 0);
    QVERIFY(!rows.empty());
    QCOMPARE(rows.front().caseName, QStringLiteral("Case 1"));
    QCOMPARE(rows.back().caseName, QStringLiteral("Case 2"));
    QCOMPARE(window_->statusLine()->text(),
             QStringLiteral("Searched 2 case(s); 2 succeeded; the view shows \"Case 1\"."));
    QVERIFY(document->cases()[0].criticalFs && document->cases()[1].criticalFs);
    QVERIFY(*document->cases()[0].criticalFs != *document->cases()[1].criticalFs);
    QCOMPARE(document->state().analysis.trialCircle.r, first.R);
    // The summary over the tabs names the case left open, not "No results yet".
    auto *summary = window_->findChild<QLabel *>(QStringLiteral("resultsSummary"));
    QVERIFY(summary);
    QVERIFY2(summary->toolTip().contains(QStringLiteral("Case 1")), qPrintable(summary->toolTip()));
}

void TestRuns::batchRunAgainGivesTheSameResults() {
    // The searches of a batch, and of the batch after it, run on the thread the window keeps for
    // them: run again, every case has the F.S., method and rows of the first run, and each stores
    // the print of its inputs as they would load.
    tarvelo::ProjectDocument *document = window_->document();
    tickShortGridCases(document, 4);
    struct Result {
        std::optional<double> fs;
        QString method;
        std::vector<std::optional<double>> rows;
        std::string print;
        bool operator==(const Result &other) const {
            return fs == other.fs && method == other.method && rows == other.rows && print == other.print;
        }
    };
    const auto results = [document] {
        std::vector<Result> all;
        for (const tarvelo::AnalysisCase &entry : document->cases()) {
            Result result{entry.criticalFs, entry.criticalFsMethod, {}, entry.inputsPrint};
            for (const tarvelo::ResultRow &row : entry.resultRows)
                result.rows.push_back(row.size() > 2 ? tarvelo::fsNumberOf(row[2].get()) : std::nullopt);
            all.push_back(result);
        }
        return all;
    };

    QVERIFY(showForKeys());
    QTest::keyClick(window_.get(), Qt::Key_F5);
    const std::vector<Result> first = results();
    QCOMPARE(first.size(), std::size_t(4));
    for (std::size_t k = 0; k < first.size(); ++k) {
        QVERIFY(first[k].fs && !first[k].rows.empty());
        QCOMPARE(first[k].print, tarvelo::caseInputsPrint(document->caseStateNow(int(k)), true));
    }

    QTest::keyClick(window_.get(), Qt::Key_F5);
    QVERIFY(results() == first);
}

void TestRuns::batchReadsEachCaseAsThePlainWriterWritesIt() {
    // A batch writes each state of the open records once and reads that text again: at every change of the
    // cases during F5, the text the document hands out is the one the plain writer makes of the records then,
    // and the case opened stores exactly that text.
    tarvelo::ProjectDocument *document = window_->document();
    tickShortGridCases(document, 4);
    const auto plain = [document] { return tarvelo::projectToJsonString(document->state(), document->projectPath()); };
    int reads = 0;
    QStringList differing;
    const QMetaObject::Connection changed = connect(document, &tarvelo::ProjectDocument::casesChanged, [&] {
        ++reads;
        if (document->projectToJsonString() != plain())
            differing << QStringLiteral("read %1").arg(reads);
    });
    const QMetaObject::Connection switched = connect(document, &tarvelo::ProjectDocument::caseSwitched, [&](int index) {
        if (document->cases()[std::size_t(index)].state != plain())
            differing << QStringLiteral("case %1 opened").arg(index + 1);
    });
    QVERIFY(showForKeys());
    QTest::keyClick(window_.get(), Qt::Key_F5);
    disconnect(changed);
    disconnect(switched);
    QVERIFY2(differing.isEmpty(), qPrintable(differing.join(QStringLiteral(", "))));
    QVERIFY(reads >= 8);
    for (const tarvelo::AnalysisCase &entry : document->cases())
        QVERIFY(entry.criticalFs);
    QCOMPARE(document->projectToJsonString(), plain());
}

void TestRuns::statusLineComesBackWithTheBatchsClosingLine() {
    // The status line is hidden while a batch runs; when it is shown again it already holds the batch's closing
    // line, not the last case's log that line replaces.
    tickShortGridCases(window_->document(), 3);
    struct ShowRecorder : QObject {
        QWidget *line = nullptr;
        QStringList textsShown;
        bool eventFilter(QObject *watched, QEvent *event) override {
            if (watched == line && event->type() == QEvent::Show)
                textsShown << static_cast<QLabel *>(line)->text();
            return false;
        }
    } recorder;
    recorder.line = window_->statusLine();
    window_->statusLine()->installEventFilter(&recorder);
    QVERIFY(showForKeys());
    QTest::keyClick(window_.get(), Qt::Key_F5);
    window_->statusLine()->removeEventFilter(&recorder);
    const QString closing = QStringLiteral("Searched 3 case(s); 3 succeeded; the view shows \"Case 1\".");
    QCOMPARE(recorder.textsShown, QStringList{closing});
    QCOMPARE(window_->statusLine()->text(), closing);
}

void TestRuns::batchShowsOneDialogNamingTheCase_data() {
    QTest::addColumn<bool>("cancel");
    QTest::newRow("runs to the end") << false;
    QTest::newRow("Cancel on the dialog") << true;
}

void TestRuns::batchShowsOneDialogNamingTheCase() {
    QFETCH(bool, cancel);
    // Five short grid searches: none of them is long enough for a dialog of its own, the batch is.
    tarvelo::ProjectDocument *document = window_->document();
    tickShortGridCases(document);
    // The batch's clock moves 150 ms a case, whatever the machine: the fourth case begins 450 ms
    // into the batch, past the 400 ms of the show rule, after three cases that gave an F.S.
    window_->parts().analysisRuns->setBatchClock([document] { return qint64(150) * document->openCaseIndex(); });

    // Every dialog shown, and its label then; Cancel is pressed as soon as the dialog is up.
    struct ShowRecorder : QObject {
        bool cancel = false;
        QSet<QObject *> dialogs;
        QStringList labels;
        QWidget *frame = nullptr;
        bool dialogGone = false;
        int framePaintsAfter = 0;
        bool eventFilter(QObject *watched, QEvent *event) override {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (event->type() == QEvent::Paint && dialogGone && widget && widget->window() == frame)
                ++framePaintsAfter;
            auto *dialog = qobject_cast<QProgressDialog *>(watched);
            if (event->type() == QEvent::Hide && dialog)
                dialogGone = true;
            if (event->type() != QEvent::Show || !dialog)
                return false;
            dialogs.insert(dialog);
            labels << dialog->labelText();
            if (cancel) {
                QPushButton *button = dialog->findChild<QPushButton *>();
                if (button)
                    QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
            }
            return false;
        }
    } recorder;
    recorder.cancel = cancel;
    recorder.frame = window_.get();
    qApp->installEventFilter(&recorder);

    QVERIFY(showForKeys());
    QTest::keyClick(window_.get(), Qt::Key_F5);
    qApp->removeEventFilter(&recorder);

    QCOMPARE(recorder.dialogs.size(), 1);
    QCOMPARE(recorder.labels.size(), 1);
    QCOMPARE(recorder.labels.front(), QStringLiteral("Case 4 of 5: Case 4\nPreparing search..."));
    // The window left unpainted behind the dialog is painted before the run returns: a dialog
    // closed over it meanwhile must not stay drawn on it.
    if (cancel) {
        QVERIFY(recorder.dialogGone);
        QVERIFY(recorder.framePaintsAfter > 0);
    }
    QVERIFY(!window_->parts().analysisRuns->searchProgressDialog());
    QCOMPARE(document->openCaseIndex(), 0);
    for (int i = 0; i < 5; ++i) {
        // Cancel keeps the three cases that had finished and leaves the rest as they were.
        const bool ran = !cancel || i < 3;
        QVERIFY2(bool(document->cases()[std::size_t(i)].criticalFs) == ran, qPrintable(QString::number(i)));
    }
    QCOMPARE(window_->statusLine()->text(),
             cancel ? QStringLiteral("Search cancelled. 3 of 5 case(s) had finished; the rest are unchanged. A "
                                     "cancelled search reports nothing rather than a partial minimum, which would "
                                     "not be a minimum at all.")
                    : QStringLiteral("Searched 5 case(s); 5 succeeded; the view shows \"Case 1\"."));
}

void TestRuns::batchPaintsTheDialogButNotTheCasesItLeaves() {
    tarvelo::ProjectDocument *document = window_->document();
    tickShortGridCases(document);
    tarvelo::AnalysisRuns *runs = window_->parts().analysisRuns;
    // The dialog comes up at the third case, as a long batch's would.
    runs->setBatchClock([document] { return qint64(300) * document->openCaseIndex(); });

    // Paint events while the batch runs: the window's own widgets and the dialog's.
    struct PaintCounter : QObject {
        QWidget *frame = nullptr;
        tarvelo::AnalysisRuns *runs = nullptr;
        int framePaints = 0;
        int dialogPaints = 0;
        bool eventFilter(QObject *watched, QEvent *event) override {
            auto *widget = qobject_cast<QWidget *>(watched);
            if (event->type() != QEvent::Paint || !widget || !runs->batchRunning())
                return false;
            if (widget->window() == frame)
                ++framePaints;
            else if (qobject_cast<QProgressDialog *>(widget->window()))
                ++dialogPaints;
            return false;
        }
    } counter;
    counter.frame = window_.get();
    counter.runs = runs;

    QVERIFY(showForKeys());
    qApp->installEventFilter(&counter);
    QTest::keyClick(window_.get(), Qt::Key_F5);
    qApp->removeEventFilter(&counter);

    QCOMPARE(window_->statusLine()->text(),
             QStringLiteral("Searched 5 case(s); 5 succeeded; the view shows \"Case 1\"."));
    // Every case but the one left open is left at once: the window behind the dialog waits for the
    // end, while the dialog shows each case.
    QCOMPARE(counter.framePaints, 0);
    QVERIFY(counter.dialogPaints > 0);
    QVERIFY(window_->updatesEnabled());
    QVERIFY(window_->findChild<SlopeCanvas *>()->updatesEnabled());
    QVERIFY(!window_->statusLine()->isHidden());
}

void TestRuns::batchDialogShowsNamesAsTextAndEachCaseFromNought() {
    tarvelo::ProjectDocument *document = window_->document();
    tickShortGridCases(document);
    const QString markup = QStringLiteral("<b>bold?</b> & \"quotes\" ") + QString(80, QLatin1Char('x'));
    document->editCases()[3].name = markup;
    document->notifyChanged(tarvelo::ProjectDocument::Cases);
    window_->parts().analysisRuns->setBatchClock([document] { return qint64(150) * document->openCaseIndex(); });

    // The dialog's label and bar whenever the bar moves or a new label is painted, from the dialog's first
    // showing: a case whose search ends before it reports leaves the bar where the last case put it.
    struct BarRecorder : QObject {
        QPointer<QProgressDialog> dialog;
        std::vector<std::pair<QString, int>> seen;
        Qt::TextFormat labelFormat = Qt::AutoText;
        bool eventFilter(QObject *watched, QEvent *event) override {
            if (event->type() == QEvent::Paint && dialog && watched->parent() == dialog &&
                qobject_cast<QLabel *>(watched) && dialog->labelText() != seen.back().first)
                seen.emplace_back(dialog->labelText(), dialog->value());
            auto *shown = qobject_cast<QProgressDialog *>(watched);
            if (event->type() != QEvent::Show || !shown || dialog)
                return false;
            dialog = shown;
            seen.emplace_back(shown->labelText(), shown->value());
            if (const QLabel *label = shown->findChild<QLabel *>())
                labelFormat = label->textFormat();
            QProgressBar *bar = shown->findChild<QProgressBar *>();
            connect(bar, &QProgressBar::valueChanged, this,
                    [this](int value) { seen.emplace_back(dialog->labelText(), value); });
            return false;
        }
    } recorder;
    qApp->installEventFilter(&recorder);
    QVERIFY(showForKeys());
    QTest::keyClick(window_.get(), Qt::Key_F5);
    qApp->removeEventFilter(&recorder);

    QCOMPARE(window_->statusLine()->text(),
             QStringLiteral("Searched 5 case(s); 5 succeeded; the view shows \"Case 1\"."));
    QVERIFY(!recorder.seen.empty());
    // The name is the user's text, cut short so that the dialog stays on the screen.
    QCOMPARE(recorder.labelFormat, Qt::PlainText);
    const QString nameShown = markup.left(59) + QChar(0x2026);
    QCOMPARE(recorder.seen.front().first, QStringLiteral("Case 4 of 5: ") + nameShown + "\nPreparing search...");
    // Each case starts its bar from nought, and no value is shown beside the label of another phase.
    bool fifthStarted = false;
    for (const auto &[label, value] : recorder.seen) {
        if (label.endsWith(QLatin1String("Preparing search...")))
            QVERIFY2(value == 0, qPrintable(label + QStringLiteral(" at %1").arg(value)));
        fifthStarted = fifthStarted || label.startsWith(QLatin1String("Case 5 of 5"));
    }
    QVERIFY(fifthStarted);
    QVERIFY(std::any_of(recorder.seen.begin(), recorder.seen.end(),
                        [](const std::pair<QString, int> &step) { return step.second > 0; }));
}

void TestRuns::boxInABatchIsShownOverAPaintedWindow() {
    tarvelo::ProjectDocument *document = window_->document();
    tickShortGridCases(document);
    // The second case's grid lies far beside the slope: no circle cuts it, and its search fails
    // with a box.
    {
        std::vector<tarvelo::AnalysisCase> cases = document->cases();
        tarvelo::ProjectState aside = tarvelo::projectFromJsonString(cases[1].state);
        tarvelo::SearchSettings &search = aside.analysis.search;
        search.gridAuto = false;
        search.gridXcMin = 500.0;
        search.gridXcMax = 510.0;
        search.gridYcMin = 5.0;
        search.gridYcMax = 8.0;
        cases[1].state = tarvelo::projectToJsonString(aside);
        document->setCases(cases, 0);
    }
    bool boxSeen = false;
    bool framePainted = false;
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
        for (QMessageBox *box : window_->findChildren<QMessageBox *>()) {
            if (!box->isVisible() || box->objectName() != QLatin1String("searchFailedBox"))
                continue;
            boxSeen = true;
            framePainted = window_->updatesEnabled();
            box->button(QMessageBox::Ok)->click();
        }
    });
    poll.start(5);
    QVERIFY(showForKeys());
    QTest::keyClick(window_.get(), Qt::Key_F5);
    poll.stop();

    QVERIFY2(boxSeen, qPrintable(window_->statusLine()->text()));
    // Left unpainted, the window would keep the box (and the dialog it hid) drawn on it.
    QVERIFY(framePainted);
    QVERIFY(window_->updatesEnabled());
    QCOMPARE(window_->statusLine()->text(),
             QStringLiteral("Searched 5 case(s); 4 succeeded; the view shows \"Case 1\"."));
}

void TestRuns::blockWarningStaysWithItsCase() {
    // A circle, the warned block search, a circle, on the one section the cases share: neither
    // circle may take the block's warning.
    tarvelo::ProjectDocument *document = window_->document();
    tarvelo::ProjectState circle;
    drawSeamForThoroughBlocks(circle);
    circle.analysis.search.method = tarvelo::SearchSettings::SpecifiedCircle;
    circle.analysis.trialCircle = {true, 18.0, 26.0, 15.0};
    tarvelo::ProjectState blocks;
    drawSeamForThoroughBlocks(blocks);
    document->edit() = circle;
    document->notifyChanged(kEveryPart);
    std::vector<tarvelo::AnalysisCase> cases = document->cases();
    cases.push_back(cases.front());
    cases.back().name = QStringLiteral("Blocks");
    cases.back().state = tarvelo::projectToJsonString(blocks);
    cases.push_back(cases.front());
    cases.back().name = QStringLiteral("Case 3");
    cases.back().state = tarvelo::projectToJsonString(circle);
    document->setCases(cases, 0);

    run();

    const std::vector<tarvelo::AnalysisCase> &after = document->cases();
    QCOMPARE(after.size(), std::size_t(3));
    QVERIFY(after[0].criticalFs && after[1].criticalFs && after[2].criticalFs);
    QCOMPARE(after[1].warnings.filter(QStringLiteral("Thorough refused")).size(), 1);
    QVERIFY(after[1].fullLog.contains(QStringLiteral("\nThorough refused ")));
    for (int k : {0, 2}) {
        QVERIFY(after[std::size_t(k)].warnings.filter(QStringLiteral("Thorough refused")).isEmpty());
        QVERIFY(!after[std::size_t(k)].fullLog.contains(QStringLiteral("Thorough refused")));
    }
    // In the table only the block case's Morgenstern-Price row carries it.
    const QTableWidget *results = table();
    int warned = 0;
    for (int row = 0; row < results->rowCount(); ++row) {
        if (!rowWarned(results, row))
            continue;
        ++warned;
        QCOMPARE(results->item(row, 0)->text(), QStringLiteral("Blocks"));
        QVERIFY(results->item(row, 1)->text().startsWith(QStringLiteral("Morgenstern-Price")));
    }
    QCOMPARE(warned, 1);
}

void TestRuns::batchLeavesThePagesShowingTheOpenCase() {
    // Three ticked cases that differ in what the pages show; the second is open.
    tarvelo::ProjectDocument *document = window_->document();
    std::vector<tarvelo::AnalysisCase> cases;
    tarvelo::ProjectState open;
    for (int i = 0; i < 3; ++i) {
        tarvelo::ProjectState state;
        drawSlope(state, false, {25.0, 25.0 + i, 21.2});
        state.regions[0].c = 10.0 + i;
        state.analysis.sliceCount = 30 + 2 * i;
        state.analysis.search.method = tarvelo::SearchSettings::GridSearch;
        state.analysis.search.gridXInc = 3 + i;
        state.analysis.search.gridYInc = 3;
        state.analysis.search.radii = 3;
        state.water.waterTablePoints = {{0.0, 2.0 + i}, {50.0, 1.0}};
        tarvelo::AnalysisCase entry;
        entry.name = QStringLiteral("Case %1").arg(i + 1);
        entry.state = tarvelo::projectToJsonString(state);
        entry.checked = true;
        cases.push_back(entry);
        if (i == 1)
            open = state;
    }
    document->edit() = open;
    document->notifyChanged(kEveryPart);
    document->setCases(cases, 1);
    const QStringList before = pagesShown(*window_);

    run();

    QCOMPARE(window_->statusLine()->text(),
             QStringLiteral("Searched 3 case(s); 3 succeeded; the view shows \"Case 2\"."));
    QCOMPARE(document->openCaseIndex(), 1);
    const QStringList afterBatch = pagesShown(*window_);
    // The run placed the open case's critical circle, which its pages show.
    QVERIFY(afterBatch != before);
    // Opening another case and this one again through the list fills every page from the case.
    QListWidget *list = window_->parts().casesPanel->caseList();
    list->setCurrentRow(2);
    QCOMPARE(document->openCaseIndex(), 2);
    QVERIFY(pagesShown(*window_) != afterBatch);
    list->setCurrentRow(1);
    QCOMPARE(document->openCaseIndex(), 1);
    const QStringList reopened = pagesShown(*window_);
    QStringList differ;
    for (const QString &shown : afterBatch) {
        if (afterBatch.count(shown) != reopened.count(shown))
            differ << QStringLiteral("after the batch: ") + shown;
    }
    for (const QString &shown : reopened) {
        if (afterBatch.count(shown) != reopened.count(shown))
            differ << QStringLiteral("reopened: ") + shown;
    }
    QVERIFY2(differ.isEmpty(), qPrintable(differ.join(QLatin1Char('\n'))));
    QCOMPARE(afterBatch, reopened);
}

void TestRuns::batchStepsGoBackCaseByCase() {
    tarvelo::ProjectDocument *document = window_->document();
    tickShortGridCases(document);
    QUndoStack *stack = window_->undoStack();
    stack->clear();
    document->takeSnapshotBaseline();
    document->markUnmodified();
    const std::string atStart = document->documentToJsonString(true);

    run();

    // One step a case; the circles and results a run leaves are no change of the project.
    QCOMPARE(stack->count(), 5);
    for (int k = 0; k < stack->count(); ++k)
        QCOMPARE(stack->text(k), QStringLiteral("Search Critical Surface"));
    QVERIFY(!document->isModified());
    QVERIFY2(!window_->windowTitle().contains(QLatin1Char('*')), qPrintable(window_->windowTitle()));

    // Each undo goes back to the case before, with the results of the cases run before it; the
    // first to the document as it was.
    const auto withResults = [document] {
        QList<int> cases;
        for (std::size_t k = 0; k < document->cases().size(); ++k) {
            if (document->cases()[k].criticalFs)
                cases << int(k);
        }
        return cases;
    };
    std::vector<std::string> undone;
    for (int k = 4; k >= 0; --k) {
        stack->undo();
        undone.push_back(document->documentToJsonString(true));
        QList<int> expected;
        for (int j = 0; j < k; ++j)
            expected << j;
        QCOMPARE(withResults(), expected);
        QCOMPARE(document->openCaseIndex(), std::max(k - 1, 0));
    }
    QCOMPARE(undone.back(), atStart);
    QVERIFY(!window_->windowTitle().contains(QLatin1Char('*')));
    // Each redo goes to the case its step ran, with its own result as the run stored it.
    for (int k = 0; k < 5; ++k) {
        stack->redo();
        QList<int> expected;
        for (int j = 0; j <= k; ++j)
            expected << j;
        QCOMPARE(withResults(), expected);
        QCOMPARE(document->openCaseIndex(), k);
    }
    // Undone again, every step goes where it went the first time.
    for (int k = 0; k < 5; ++k) {
        stack->undo();
        QCOMPARE(document->documentToJsonString(true), undone[std::size_t(k)]);
    }
}

void TestRuns::undoAndRedoShowTheOpenCasesStoredResults_data() {
    QTest::addColumn<int>("cases");
    QTest::newRow("one case searched") << 1;
    QTest::newRow("batch of five ticked cases") << 5;
}

void TestRuns::undoAndRedoShowTheOpenCasesStoredResults() {
    QFETCH(int, cases);
    tarvelo::ProjectDocument *document = window_->document();
    tickShortGridCases(document, cases);
    window_->undoStack()->clear();
    document->takeSnapshotBaseline();
    run();
    QCOMPARE(window_->undoStack()->count(), cases);

    // Edit > Undo and Edit > Redo, as the menu holds them.
    QAction *undo = menuCommand(window_.get(), QLatin1String("&Undo"));
    QAction *redo = menuCommand(window_.get(), QLatin1String("&Redo"));
    QVERIFY(undo && redo);
    auto *summary = window_->findChild<QLabel *>(QStringLiteral("resultsSummary"));
    QVERIFY(summary);

    // The table's shown rows, the section's F.S. label and the summary are the open case's stored
    // result, and nothing when it holds none.
    const auto showsOpenCase = [&](const char *when) {
        const tarvelo::AnalysisCase &open = document->cases()[std::size_t(document->openCaseIndex())];
        int shown = 0;
        for (int row = 0; row < table()->rowCount(); ++row) {
            if (table()->isRowHidden(row))
                continue;
            ++shown;
            const QTableWidgetItem *label = table()->item(row, 0);
            QVERIFY2(label && label->text() == open.name,
                     qPrintable(QStringLiteral("%1: a row of \"%2\" shows while \"%3\" is open")
                                    .arg(QLatin1String(when), label ? label->text() : QString(), open.name)));
        }
        QVERIFY2(shown == (open.criticalFs ? int(open.resultRows.size()) : 0),
                 qPrintable(QStringLiteral("%1: %2 rows shown").arg(QLatin1String(when)).arg(shown)));
        const SlopeCanvas::ResultsShown &canvas = window_->canvas()->resultsShown();
        QVERIFY2(canvas.criticalFsShown == bool(open.criticalFs), when);
        if (open.criticalFs) {
            QCOMPARE(canvas.criticalFs, *open.criticalFs);
            QVERIFY2(summary->toolTip().contains(open.name), qPrintable(summary->toolTip()));
        } else {
            QVERIFY2(summary->text() == QStringLiteral("No results yet (F5)"), qPrintable(summary->text()));
        }
    };

    // The last case searched loses its result; in a batch the case searched before it is open,
    // with its own.
    undo->trigger();
    QVERIFY(!document->cases().back().criticalFs);
    QCOMPARE(bool(document->cases()[std::size_t(document->openCaseIndex())].criticalFs), cases > 1);
    showsOpenCase("after Undo");
    redo->trigger();
    showsOpenCase("after Redo");
    // The redone run brings its result back, as the run left it.
    QVERIFY(document->cases().back().criticalFs);
    QCOMPARE(window_->statusLine()->bar()->fullText(), QStringLiteral("Redone: Search Critical Surface"));
    while (window_->undoStack()->canUndo()) {
        undo->trigger();
        showsOpenCase(qPrintable(QStringLiteral("after Undo back to step %1").arg(window_->undoStack()->index())));
    }
    while (window_->undoStack()->canRedo()) {
        redo->trigger();
        showsOpenCase(qPrintable(QStringLiteral("after Redo to step %1").arg(window_->undoStack()->index())));
    }
    for (const tarvelo::AnalysisCase &entry : document->cases())
        QVERIFY2(entry.criticalFs, qPrintable(entry.name));
}

void TestRuns::canvasAndLabelsReachTheRuns() {
    const Circle circle{25.0, 25.0, 21.2};
    tarvelo::ProjectDocument *document = window_->document();
    drawSlope(document->edit(), false, circle);
    document->notifyChanged(kEveryPart);
    SlopeCanvas *canvas = window_->canvas();

    // The end of a drag analyses the moved circle.
    Q_EMIT canvas->circleExploreFinished(circle.xc, circle.yc, circle.R);
    const std::vector<Row> rows = tableRows(table());
    QVERIFY(!rows.empty());
    QCOMPARE(rows.front().caseName, QStringLiteral("Case 1 [moved circle]"));

    // A run, and a case switch, end exploring.
    canvas->setExploreMode(SlopeCanvas::ExploreMode::Circle);
    run();
    QCOMPARE(canvas->resultsShown().exploreMode, SlopeCanvas::ExploreMode::Off);
    std::vector<tarvelo::AnalysisCase> cases = document->cases();
    cases.push_back(cases.front());
    cases.back().name = QStringLiteral("Case 2");
    document->setCases(cases, 0);
    canvas->setExploreMode(SlopeCanvas::ExploreMode::Circle);
    document->applyCaseState(1);
    QCOMPARE(canvas->resultsShown().exploreMode, SlopeCanvas::ExploreMode::Off);

    // A slope that falls to the left, searched with the direction set left to right: both labels
    // say the direction the rule imposes.
    drawSlope(document->edit(), true, circle);
    document->edit().analysis.reversed = false;
    document->edit().analysis.search.method = tarvelo::SearchSettings::GridSearch;
    document->notifyChanged(kEveryPart);
    window_->parts().analysisRuns->refreshDirectionLine();
    const auto *statusLabel = window_->statusBar()->findChild<QLabel *>(QStringLiteral("analysisDirectionLabel"));
    QVERIFY(statusLabel);
    QCOMPARE(statusLabel->text(), QStringLiteral("Right to Left (automatic)"));
    QCOMPARE(window_->parts().analysisPage->analysisDirectionNote()->text(),
             QStringLiteral("Analysis direction: Right to Left (automatic: the slope faces left)"));
}

void TestRuns::runHoldsTheCaseListModelessWindowsAndClosing() {
    tarvelo::ProjectDocument *document = window_->document();
    drawSlope(document->edit(), false, {25.0, 25.0, 21.2});
    tarvelo::SearchSettings &search = document->edit().analysis.search;
    search.method = tarvelo::SearchSettings::GridSearch;
    search.gridXInc = 3;
    search.gridYInc = 3;
    search.radii = 4;
    document->notifyChanged(kEveryPart);
    window_->show();
    // A modeless window of the window's own, up before the run.
    window_->findChild<QAction *>(QStringLiteral("annotationsTableAction"))->trigger();
    auto *dialog = window_->findChild<QDialog *>(QStringLiteral("annotationsDialog"));
    QVERIFY(dialog && dialog->isVisible());
    auto *caseList = window_->findChild<QListWidget *>(QStringLiteral("caseListWidget"));
    QVERIFY(caseList && caseList->isEnabled());

    // While the run waits for its search: F5 again, and a close.
    bool listHeld = false;
    bool dialogHeld = false;
    bool openDuringRun = false;
    QTimer::singleShot(0, window_.get(), [&] {
        listHeld = !caseList->isEnabled();
        dialogHeld = !dialog->isEnabled();
        run();
        window_->close();
        openDuringRun = window_->isVisible();
    });
    // The close asks whether to cancel the run: No, and the run goes on; the window stays.
    QStringList asked;
    QTimer answer;
    answerQuestions(answer, asked, [](const QString &) { return QMessageBox::No; });
    const int steps = document->undoStack()->count();
    run();
    answer.stop();

    QVERIFY(listHeld);
    QVERIFY(dialogHeld);
    QVERIFY(openDuringRun);
    QCOMPARE(asked, QStringList{QStringLiteral("cancelRunForCloseBox")});
    QVERIFY(caseList->isEnabled());
    QVERIFY(dialog->isEnabled());
    QCOMPARE(document->undoStack()->count(), steps + 1); // one run, not two
    QVERIFY(document->cases().front().criticalFs);
    QTest::qWait(50);
    QVERIFY(window_->isVisible());
}

void TestRuns::closeDuringRunCancelsItWhenAsked() {
    tarvelo::ProjectDocument *document = window_->document();
    drawSlope(document->edit(), false, {25.0, 25.0, 21.2});
    tarvelo::SearchSettings &search = document->edit().analysis.search;
    search.method = tarvelo::SearchSettings::GridSearch;
    search.gridXInc = 30;
    search.gridYInc = 30;
    search.radii = 30;
    document->notifyChanged(kEveryPart);
    window_->show();

    // Closed as the run waits for its search: Yes cancels it; once it has ended the window asks
    // about the unsaved changes and closes.
    QTimer::singleShot(0, window_.get(), [this] { window_->close(); });
    QStringList asked;
    QTimer answer;
    answerQuestions(answer, asked, cancelRunAndDiscard);
    run();

    QVERIFY2(window_->statusLine()->text().startsWith(QStringLiteral("Search cancelled; nothing changed.")),
             qPrintable(window_->statusLine()->text()));
    QVERIFY(!document->cases().front().criticalFs);
    QTRY_VERIFY(!window_->isVisible());
    QCOMPARE(asked, (QStringList{QStringLiteral("cancelRunForCloseBox"), QStringLiteral("saveChangesBox")}));
}

void TestRuns::closeBoxDuringRunAsksToCancel_data() {
    QTest::addColumn<bool>("dialogUp");
    QTest::newRow("before the progress dialog shows") << false;
    QTest::newRow("with the progress dialog up") << true;
}

void TestRuns::closeBoxDuringRunAsksToCancel() {
    QFETCH(bool, dialogUp);
    tarvelo::ProjectDocument *document = window_->document();
    drawSlope(document->edit(), false, {25.0, 25.0, 21.2});
    tarvelo::SearchSettings &search = document->edit().analysis.search;
    search.method = tarvelo::SearchSettings::GridSearch;
    search.gridXInc = 50;
    search.gridYInc = 50;
    search.radii = 50;
    document->notifyChanged(kEveryPart);
    window_->show();
    QVERIFY(QTest::qWaitForWindowExposed(window_.get()));

    // The window system's close (the title bar's close box), not a call of close(): it is input
    // to the platform, and a modal window over the main one drops it.
    bool sent = false;
    QTimer closer;
    connect(&closer, &QTimer::timeout, [&] {
        if (sent)
            return;
        auto *progress = window_->findChild<QProgressDialog *>(QStringLiteral("searchProgressDialog"));
        if (dialogUp && !(progress && progress->isVisible()))
            return;
        sent = true;
        QWindowSystemInterface::handleCloseEvent(window_->windowHandle());
    });
    closer.start(5);
    QStringList asked;
    QTimer answer;
    answerQuestions(answer, asked, cancelRunAndDiscard);
    run();
    closer.stop();
    // The run is over: a close held back until now would come here, and its questions with it.
    QTRY_VERIFY(!window_->isVisible());
    answer.stop();

    QVERIFY(sent);
    QCOMPARE(asked, (QStringList{QStringLiteral("cancelRunForCloseBox"), QStringLiteral("saveChangesBox")}));
    QVERIFY2(window_->statusLine()->text().startsWith(QStringLiteral("Search cancelled; nothing changed.")),
             qPrintable(window_->statusLine()->text()));
    QVERIFY(!document->cases().front().criticalFs);
}

void TestRuns::searchOnLeftFacingSlopeKeepsItsResult_data() {
    QTest::addColumn<int>("method");
    QTest::addColumn<bool>("optimize");
    QTest::newRow("block search") << int(tarvelo::SearchSettings::BlockSearch) << false;
    QTest::newRow("optimised grid search") << int(tarvelo::SearchSettings::GridSearch) << true;
}

void TestRuns::searchOnLeftFacingSlopeKeepsItsResult() {
    QFETCH(int, method);
    QFETCH(bool, optimize);
    tarvelo::ProjectDocument *document = window_->document();
    tarvelo::ProjectState &state = document->edit();
    drawSeamForThoroughBlocks(state);
    mirrorSection(state);
    state.analysis.reversed = false; // left at its default
    state.analysis.search.thorough = false;
    state.analysis.search.method = method;
    state.analysis.search.optimize = optimize;
    state.analysis.search.gridXInc = 3;
    state.analysis.search.gridYInc = 3;
    state.analysis.search.radii = 3;
    document->notifyChanged(kEveryPart);
    QVERIFY(window_->parts().analysisRuns->isDirectionReversed());
    const int stepsBefore = document->undoStack()->index();

    run();

    // The polyline found is the case's, and so is its result.
    const tarvelo::AnalysisCase &entry = document->cases().front();
    QCOMPARE(document->state().analysis.slipSurface.shape, tarvelo::SlipSurfaceSettings::Polyline);
    QVERIFY2(entry.criticalFs, qPrintable(window_->statusLine()->text()));
    QVERIFY(!entry.resultRows.empty());
    QVERIFY(!entry.fullLog.isEmpty());
    QVERIFY(table()->rowCount() > 0);
    QCOMPARE(document->casesWithCurrentResults(), std::vector<int>{0});
    // The setting now says the direction the polyline is analysed in, and the log says why.
    QVERIFY(document->state().analysis.reversed);
    QVERIFY(window_->parts().analysisRuns->isDirectionReversed());
    QVERIFY2(window_->statusLine()->text().contains(QStringLiteral("Analysis direction set to Right to left")),
             qPrintable(window_->statusLine()->text()));
    // It goes with the search's undo steps: undone, the setting is the user's again.
    while (document->undoStack()->index() > stepsBefore)
        document->undoStack()->undo();
    QVERIFY(!document->state().analysis.reversed);
}

void TestRuns::fastRefusalBoxIsNotCoveredByProgress_data() {
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("boxName");
    QTest::newRow("specified circle against the slope")
        << QStringLiteral("against") << QStringLiteral("againstSlopeBox");
    QTest::newRow("region of two points") << QStringLiteral("two points") << QStringLiteral("searchFailedBox");
}

void TestRuns::fastRefusalBoxIsNotCoveredByProgress() {
    QFETCH(QString, road);
    QFETCH(QString, boxName);
    tarvelo::ProjectDocument *document = window_->document();
    if (road == QLatin1String("against")) {
        // Drawn falling to the left, the direction left at left to right.
        drawSlope(document->edit(), true, {25.0, 25.0, 21.2});
        document->edit().analysis.reversed = false;
    } else {
        drawSlope(document->edit(), false, {25.0, 25.0, 21.2});
        document->edit().regions.front().point_ids = {1, 2};
        document->edit().analysis.search.method = tarvelo::SearchSettings::GridSearch;
    }
    document->notifyChanged(kEveryPart);
    window_->show();
    qint64 runClockMs = 0;
    window_->parts().analysisRuns->setRunClock([&runClockMs] { return runClockMs; });

    // While the box is up, the run's clock goes well past the time the progress dialog takes to
    // show itself.
    bool boxSeen = false;
    QString boxShown;
    bool progressShown = false;
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
        QMessageBox *box = nullptr;
        for (QMessageBox *shown : window_->findChildren<QMessageBox *>())
            box = shown->isVisible() ? shown : box;
        if (!box)
            return;
        poll.stop();
        boxSeen = true;
        boxShown = box->objectName();
        runClockMs = 60 * 1000;
        progressShown = progressUpAfterATick(*window_);
        box->button(QMessageBox::Ok)->click();
    });
    poll.start(5);
    run();
    poll.stop();

    QVERIFY(boxSeen);
    QVERIFY(!progressShown);
    QCOMPARE(boxShown, boxName);
    // The box's answer ended the run as a refusal, not as a Cancel.
    QVERIFY2(!window_->statusLine()->text().contains(QStringLiteral("cancelled")),
             qPrintable(window_->statusLine()->text()));
    // Nothing shows up once the run is over either.
    QVERIFY(!progressUpAfterATick(*window_));
}

void TestRuns::gleMethodsNameAReversedDrivingForce_data() {
    QTest::addColumn<double>("xc");
    QTest::addColumn<bool>("against");
    QTest::newRow("face sliding to the right") << 50.0 << false;
    QTest::newRow("face sliding to the left") << 20.0 << true;
}

// A circle on the dam's face that slides against Analysis direction: Janbu, Spencer and Morgenstern-Price refuse it
// saying why, in the table's F.S. cell and note, not as a bare "No convergence"; the case gets no F.S., and the
// status line says that nothing gave one, and why.
void TestRuns::gleMethodsNameAReversedDrivingForce() {
    QFETCH(double, xc);
    QFETCH(bool, against);
    tarvelo::ProjectDocument *document = window_->document();
    drawDam(document->edit(), Circle{xc, 25.0, 21.2});
    document->notifyChanged(kEveryPart);

    QVERIFY(showForKeys());
    QTest::keyClick(window_.get(), Qt::Key_F5);

    const QString status = window_->statusLine()->text();
    QCOMPARE(bool(document->cases().front().criticalFs), !against);
    QCOMPARE(status.contains(QStringLiteral("No critical F.S.")), against);
    if (against) {
        QCOMPARE(window_->statusLine()->styleSheet(), QStringLiteral("color: #a00;"));
        QVERIFY2(status.contains(QStringLiteral("the soil would move the other way")), qPrintable(status));
    }
    const QTableWidget *results = table();
    int seen = 0;
    for (int row = 0; row < results->rowCount(); ++row) {
        const QString method = results->item(row, 1)->text();
        if (method != QStringLiteral("Spencer") && method != QStringLiteral("Morgenstern-Price") &&
            !method.startsWith(QStringLiteral("Janbu")))
            continue;
        ++seen;
        const QTableWidgetItem *fs = results->item(row, 2);
        const QString note = results->item(row, 3)->text();
        if (!against) {
            QVERIFY2(fs->data(Qt::UserRole).typeId() != QMetaType::QString, qPrintable(method + ": " + note));
            continue;
        }
        QCOMPARE(fs->data(Qt::UserRole).toString(), QStringLiteral("refused"));
        QCOMPARE(fs->text(), QStringLiteral("Net Driving"));
        QVERIFY2(note.contains(QStringLiteral("is not positive for the analysis direction in use: the soil would "
                                              "move the other way")),
                 qPrintable(note));
        QVERIFY2(note.endsWith(QStringLiteral("Check the Analysis direction setting.")), qPrintable(note));
        QVERIFY2(!note.contains(QStringLiteral("non-convergence")), qPrintable(note));
        QVERIFY2(!note.contains(QStringLiteral("solve_F_implicit")), qPrintable(note));
    }
    // Janbu, Spencer and Morgenstern-Price (an answered Janbu has its uncorrected row beside it).
    QCOMPARE(seen, against ? 3 : 4);
}

// A strip of 9,000 kPa on the crest drives a deep circle whose steep toe slices have a negative m_alpha at the F.S.
// Bishop and Janbu settle on: their numbers mean nothing, and with Spencer and Morgenstern-Price refusing, the case
// once took Bishop's 0.73 as its critical F.S., in green. Every method that divides by m_alpha refuses it now.
void TestRuns::noFsWhereAWeightedSliceHasANonPositiveMAlpha() {
    tarvelo::ProjectDocument *document = window_->document();
    tarvelo::ProjectState &state = document->edit();
    drawSlope(state, false, Circle{26.0, 16.0, 18.0});
    state.points[0].y = -20.0;
    state.points[1].y = -20.0;
    state.regions.front().c = 0.0;
    state.regions.front().phi_deg = 35.0;
    state.liveLoads = {{8.0, 12.0, 9000.0}};
    document->notifyChanged(kEveryPart);

    QVERIFY(showForKeys());
    QTest::keyClick(window_.get(), Qt::Key_F5);

    QVERIFY(!document->cases().front().criticalFs);
    QVERIFY(!window_->canvas()->resultsShown().criticalFsShown);
    const QString status = window_->statusLine()->text();
    QCOMPARE(window_->statusLine()->styleSheet(), QStringLiteral("color: #a00;"));
    QVERIFY2(status.contains(QStringLiteral("No critical F.S.")), qPrintable(status));
    const QTableWidget *results = table();
    int refused = 0;
    for (int row = 0; row < results->rowCount(); ++row) {
        const QString method = results->item(row, 1)->text();
        const QTableWidgetItem *fs = results->item(row, 2);
        const QString note = results->item(row, 3)->text();
        if (method.startsWith(QStringLiteral("Fellenius")))
            continue;
        QCOMPARE(fs->data(Qt::UserRole).toString(), QStringLiteral("refused"));
        if (method.startsWith(QStringLiteral("Bishop")) || method.startsWith(QStringLiteral("Janbu"))) {
            ++refused;
            QVERIFY2(note.contains(QStringLiteral("m_alpha <= 0: at the factor of safety of ")), qPrintable(note));
        }
    }
    QCOMPARE(refused, 2);
}

void TestRuns::criticalSlipLineWithACrack_data() {
    addMirrorRows();
}

// The slip line of a cracked circle runs from the crack down round the arc to the toe side, on a
// slope drawn either way round.
void TestRuns::criticalSlipLineWithACrack() {
    QFETCH(bool, mirror);
    const Circle circle{25.0, 25.0, 21.2};
    tarvelo::ProjectDocument *document = window_->document();
    tarvelo::ProjectState &state = document->edit();
    drawSlope(state, mirror, circle);
    const double s = mirror ? -1.0 : 1.0;
    state.tensionCrack.enabled = true;
    state.tensionCrack.line = {{0.0, 12.0}, {s * 15.0, 12.0}};
    document->notifyChanged(kEveryPart);

    run();

    SlopeCanvas *canvas = window_->canvas();
    QVERIFY(canvas->resultsShown().criticalFsShown);
    canvas->grab();
    // Where the crack line meets the arc, and where the arc leaves the ground beyond the toe (y 5).
    const double crackX = s * (circle.xc - std::sqrt(circle.R * circle.R - 13.0 * 13.0));
    const double toeSideX = s * (circle.xc + std::sqrt(circle.R * circle.R - 20.0 * 20.0));
    QVERIFY(canvas->analysisShown().tensionCrack);
    QVERIFY(std::abs(canvas->analysisShown().tensionCrack->x - crackX) < 1e-6);
    QVERIFY(!canvas->lastPaint().slipOutlinePx.isEmpty());
    double lo = 1e300, hi = -1e300;
    for (const QPointF &p : canvas->lastPaint().slipOutlinePx) {
        const double x = canvas->screenToWorld(p).x();
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
    const double tolerance = 1e-6 * std::abs(toeSideX);
    QVERIFY2(std::abs(lo - std::min(crackX, toeSideX)) < tolerance &&
                 std::abs(hi - std::max(crackX, toeSideX)) < tolerance,
             qPrintable(QStringLiteral("slip line drawn from x %1 to %2").arg(lo).arg(hi)));
}

void TestRuns::progressDialogIsKeptOverTheWindow_data() {
    // Where the window system reports the dialog's client area once it is up, from the screen's
    // top left corner.
    QTest::addColumn<QPoint>("reportedAt");
    QTest::addColumn<bool>("putBack");
    // As a window manager may while it frames the new dialog: the title bar above the screen.
    QTest::newRow("title bar above the screen") << QPoint(0, 0) << true;
    // As where its user dragged it: left there.
    QTest::newRow("elsewhere on the screen") << QPoint(30, 40) << false;
}

void TestRuns::progressDialogIsKeptOverTheWindow() {
    QFETCH(QPoint, reportedAt);
    QFETCH(bool, putBack);
    tarvelo::ProjectDocument *document = window_->document();
    drawSlope(document->edit(), false, {25.0, 25.0, 21.2});
    tarvelo::SearchSettings &search = document->edit().analysis.search;
    // A search still going when the dialog is up; Cancel ends it.
    search.method = tarvelo::SearchSettings::GridSearch;
    search.gridXInc = 40;
    search.gridYInc = 40;
    search.radii = 40;
    document->notifyChanged(kEveryPart);
    QVERIFY(showForKeys());
    const QRect available = window_->screen()->availableGeometry();
    // Off the screen's centre, so that centred over the window is not centred on the screen.
    window_->resize(window_->minimumSizeHint().expandedTo(QSize(640, 480)));
    window_->move(available.topLeft() + QPoint(20, 30));
    window_->parts().analysisRuns->setRunClock([] { return qint64(60 * 1000); });

    // Once the dialog is up: the report, then the dialog's label growing as the search's lines do
    // (a resize sends the position Qt holds to the window system), then Cancel.
    bool seen = false;
    QRect reported;
    QRect grown;
    QTimer poll;
    connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = window_->findChild<QProgressDialog *>(QStringLiteral("searchProgressDialog"));
        if (!dialog || !dialog->isVisible() || !dialog->windowHandle())
            return;
        poll.stop();
        seen = true;
        QWindow *handle = dialog->windowHandle();
        const QMargins margins = handle->frameMargins();
        handle->setFramePosition(available.topLeft() + reportedAt - QPoint(margins.left(), margins.top()));
        QTest::qWait(50);
        reported = handle->geometry();
        dialog->setLabelText(QStringLiteral("A line longer than the first one, as a search's second line is"));
        QTest::qWait(50);
        grown = handle->geometry();
        dialog->cancel();
    });
    poll.start(5);
    QTest::keyClick(window_.get(), Qt::Key_F5);
    poll.stop();

    QVERIFY(seen);
    QVERIFY(grown.width() > reported.width());
    if (!putBack) {
        QCOMPARE(reported.topLeft(), available.topLeft() + reportedAt);
        QCOMPARE(grown.topLeft(), reported.topLeft());
        return;
    }
    const QPoint off = reported.center() - window_->frameGeometry().center();
    QVERIFY2(off.manhattanLength() <= 2, qPrintable(QStringLiteral("%1,%2 off the window's centre; client at %3,%4")
                                                        .arg(off.x())
                                                        .arg(off.y())
                                                        .arg(reported.x())
                                                        .arg(reported.y())));
    QCOMPARE(grown.topLeft(), reported.topLeft());
}

QTEST_MAIN(TestRuns)
#include "moc_WindowTestCase.cpp"
#include "tst_runs.moc"
