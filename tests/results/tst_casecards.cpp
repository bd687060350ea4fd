// The case card, ticking, the case menu, the other ticked cases on the section, the chip's text
// and pop-up list, stepping, the full-log window and compare cases, on a project document with a
// cases panel and no window.
#include "../widgets/TestSettings.h"

#include "canvas/SlopeCanvas.h"
#include "document/ProjectDocument.h"
#include "document/ProjectJson.h"
#include "results/CaseCard.h"
#include "results/CaseOverlays.h"
#include "results/CaseServices.h"
#include "results/CasesPanel.h"
#include "results/CompareCases.h"
#include "results/ResultsTable.h"
#include "widgets/CasesChip.h"
#include "widgets/StatusLine.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUndoStack>
#include <QVBoxLayout>
#include <QtTest>

#include <functional>
#include <memory>

using tarvelo::AnalysisCase;
using tarvelo::CasesPanel;
using tarvelo::ProjectDocument;
using tarvelo::ResultItem;
using tarvelo::ResultRow;

namespace {

// Holds an open tag and an entity. Put unescaped into rich text it would lose characters and turn
// bold, so comparing it as typed shows whether a text is escaped or plain.
const QString kMarkupName = QStringLiteral("Seismic <b>&amp; 0.15");

// Stands in for the window around the panel. Most calls do nothing; the two that tests look at
// leave a count or a list behind.
struct FakeServices : tarvelo::CaseServices {
    void commitPendingEdits() override {}
    void leaveOpenCase() override {}
    void refreshCaseOverlays() override {}
    void updateContourOverlay() override {}
    void refreshResultsSummary() override {}
    void refreshCaseCard() override {}
    bool batchRunning() const override { return false; }
    void showResultsOnSection() override { ++resultsShown; }
    void registerHint(QLabel *label) override { hints << label; }

    int resultsShown = 0;
    // Labels handed over by the code under test. The list does not own them, and they are gone
    // once their dialog is deleted.
    QList<QLabel *> hints;
};

// Without data the QVariant is invalid, which is how a row says that it has no number.
std::shared_ptr<const ResultItem> cell(const QString &text, const QVariant &data = {}) {
    auto item = std::make_shared<ResultItem>();
    item->text = text;
    item->data = data;
    return item;
}

ResultRow row(const QString &name, const QString &method, const QString &fsText, const QVariant &fs) {
    // The columns are case name, method, F.S. and an empty last one. The F.S. cell carries the
    // text to show and, apart from it, the raw value, which may also be a word or nothing.
    return {cell(name), cell(method), cell(fsText, fs), cell(QString())};
}

// Cases of the given names, each stored with the document's state; case open loaded.
struct Fixture {
    // The document's starting state is stored into each case, so the cases differ in name alone
    // until a test edits them.
    explicit Fixture(const QStringList &names, int open = 0) {
        document.setUndoStack(&undo);
        std::vector<AnalysisCase> cases;
        for (const QString &name : names) {
            AnalysisCase entry;
            entry.name = name;
            entry.state = document.projectToJsonString();
            cases.push_back(entry);
        }
        // The open case's state goes into the document before the list is set, so what is on
        // screen and what the open case has stored agree from the start.
        document.loadProjectFromJsonString(cases[std::size_t(open)].state);
        document.setCases(cases, open);
        panel.setCaseServices(&services);
        panel.setResultsTable(&results);
        panel.setSlopeCanvas(&canvas);
        panel.setStatusLine(&status);
        // Baseline and unmodified mark come last. What the constructor did is then not counted as
        // a change, and a test can ask whether its own steps recorded anything.
        document.takeSnapshotBaseline();
        document.markUnmodified();
    }

    // A result for case index: its critical F.S. and one stored row.
    void giveResult(int index, double fs, const QString &method = QStringLiteral("Spencer")) {
        // Works on the case in place, which tells nobody; the notification at the end is what lets
        // the panel read the new result. Edits a test made to the same case just before are picked
        // up by it too.
        AnalysisCase &entry = document.editCases()[std::size_t(index)];
        entry.criticalFs = fs;
        entry.criticalFsMethod = method;
        // Replaces the rows the case had. The text is cut to three decimals while the cell's data
        // keeps the full value.
        entry.resultRows = {row(entry.name, method, QString::number(fs, 'f', 3), fs)};
        document.notifyChanged(ProjectDocument::Cases);
    }

    ProjectDocument document;
    QUndoStack undo;
    QTableWidget table{0, 4};
    tarvelo::ResultsTable results{&table, document};
    SlopeCanvas canvas;
    tarvelo::StatusLine status;
    FakeServices services;
    // Declared last so that it is destroyed first, while the document, table, canvas, status line
    // and services it was given still exist.
    CasesPanel panel{&document, QIcon()};
};

// Runs while the next pop-up menu or modal dialog shows, then closes it; gives up after 5 s.
void whenShown(const std::function<void(QWidget *)> &seen) {
    // Call this before the code that opens the menu or dialog: that code blocks in its own event
    // loop, and the timer ticks inside that loop. The timer is on the heap because it has to
    // outlive this function, and it deletes itself.
    auto *poll = new QTimer;
    auto ticks = std::make_shared<int>(0);
    QObject::connect(poll, &QTimer::timeout, [poll, ticks, seen] {
        QWidget *shown = QApplication::activePopupWidget();
        if (!shown)
            shown = QApplication::activeModalWidget();
        // At 10 ms a tick, 500 ticks make the 5 s. After that it falls through with nothing shown,
        // skips the callback and stops the timer.
        if (!shown && ++*ticks < 500)
            return;
        if (shown) {
            seen(shown);
            // Closing the widget ends the loop the caller is blocked in, so the test goes on after
            // its blocking call.
            shown->close();
        }
        poll->stop();
        poll->deleteLater();
    });
    poll->start(10);
}

QString plainOf(const QString &richText) {
    // Lets Qt read the text as HTML and gives back what a user would see, with tags dropped and
    // entities decoded.
    QTextDocument document;
    document.setHtml(richText);
    return document.toPlainText();
}

} // namespace

// Each slot builds its own Fixture where it needs one, so the tests share nothing but the private
// settings, and those are cleared before every test and data row.
class TestCaseCards : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void cardLines_data();
    void cardLines();
    void openCaseCardReadsItsRecordsAsItsText_data();
    void openCaseCardReadsItsRecordsAsItsText();
    void cardFollowsTheOpenCase();
    void tickingSaysHowManyAndRecordsNothing();
    void overlaysOfStoredStates_data();
    void overlaysOfStoredStates();
    void overlayDirectionAndCrack_data();
    void overlayDirectionAndCrack();
    void overlayColoursAndSkippedCases();
    void overlaysFollowTheCheckBoxAndTicks();
    void caseMenuEntries_data();
    void caseMenuEntries();
    void rightClickOpensTheClickedCaseFirst();
    void chipLowestOfTheTicked_data();
    void chipLowestOfTheTicked();
    void chipElidesALongName();
    void chipListOfTwentyCases();
    void steppingShowsTheResultsEvenAtTheEnds();
    void fullLogFollowsTheOpenCase();
    void compareThreeCases();
    void compareWithoutResultsSaysSo();

private:
    // Created once in initTestCase and held here so that the private settings outlast every test.
    std::unique_ptr<PrivateSettings> settings_;
};

void TestCaseCards::initTestCase() {
    settings_ = std::make_unique<PrivateSettings>();
    QVERIFY(settings_->isValid());
}

void TestCaseCards::init() {
    PrivateSettings::clear();
}

// ---------------------------------------------------------------------------------------------
// The card

void TestCaseCards::cardLines_data() {
    QTest::addColumn<bool>("hasFs");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("withEnds");
    QTest::addColumn<QStringList>("lines");
    // The state is written by hand as JSON text, the form in which a case stores it. The xc, yc
    // and r of this circle come back in the lines with four decimals.
    const QString circle =
        QStringLiteral(R"({"slip_surface":{"shape":"circle"},"trial_circle":{"xc":10.5,"yc":-2,"r":12.25}})");
    const QString polyline =
        QStringLiteral(R"({"slip_surface":{"shape":"polyline"},"trial_circle":{"xc":10.5,"yc":-2,"r":12.25}})");
    const QString mass = QStringLiteral("Sliding mass 45.7 m2");
    const QString deepest = QStringLiteral("Deepest slice 3.46 m");
    // Without an F.S. the card has one line, although the case carries a mass, a depth and ends.
    QTest::newRow("not run") << false << circle << true << QStringList{"Not run"};
    // 1.2344 is cut to 1.234, the mass 45.66 rounds to 45.7 and the depth 3.456 to 3.46.
    QTest::newRow("circle") << true << circle << true
                            << QStringList{"F.S. 1.234", "x 10.5000", "y -2.0000", "R 12.2500 m", mass, deepest};
    QTest::newRow("no trial circle") << true << QStringLiteral("{}") << false
                                     << QStringList{"F.S. 1.234", mass, deepest};
    // Radius 0 stands for no circle yet, so its centre is left out as well.
    QTest::newRow("circle of radius 0") << true << QStringLiteral(R"({"trial_circle":{"xc":1,"yc":2,"r":0}})") << false
                                        << QStringList{"F.S. 1.234", mass, deepest};
    // The state holds a circle too, but for a polyline the ends are shown instead. The four stored
    // numbers are read as x and y of the entry, then x and y of the exit.
    QTest::newRow("polyline with ends") << true << polyline << true
                                        << QStringList{"F.S. 1.234", "Entry (1.0000, 2.5000)", "Exit (-3.1250, 4.0000)",
                                                       mass, deepest};
    QTest::newRow("polyline without ends") << true << polyline << false << QStringList{"F.S. 1.234", mass, deepest};
    // The text breaks off in the middle. Its shape cannot be read, so the stored ends are not
    // shown either; the lines that come from the case itself remain.
    QTest::newRow("state that does not parse")
        << true << QStringLiteral("{\"trial_circle\": {") << true << QStringList{"F.S. 1.234", mass, deepest};
    // A word where a number belongs drops the whole circle, including the y and r that could be
    // read.
    QTest::newRow("circle value of the wrong kind")
        << true << QStringLiteral(R"({"trial_circle":{"xc":"left","yc":2,"r":5}})") << false
        << QStringList{"F.S. 1.234", mass, deepest};
}

void TestCaseCards::cardLines() {
    QFETCH(bool, hasFs);
    QFETCH(QString, state);
    QFETCH(bool, withEnds);
    QFETCH(QStringList, lines);
    AnalysisCase entry;
    entry.name = QStringLiteral("A");
    if (hasFs) {
        entry.criticalFs = 1.2344;
        entry.criticalFsMethod = QStringLiteral("Bishop");
    }
    // Set whether or not there is an F.S., so that the "not run" row proves the values are held
    // back and not just absent.
    entry.slidingMass = 45.66;
    entry.deepestSlice = 3.456;
    entry.warnings = QStringList{QStringLiteral("w")};
    if (withEnds)
        entry.surfaceEnds = std::array<double, 4>{1.0, 2.5, -3.125, 4.0};
    const tarvelo::CaseCardData data = tarvelo::caseCardDataOf(entry, state.toStdString());
    QCOMPARE(tarvelo::caseCardLines(data), lines);
    // What the case itself holds never depends on its state.
    QCOMPARE(data.warnings, hasFs ? QStringList{QStringLiteral("w")} : QStringList());
    QCOMPARE(data.method, hasFs ? QStringLiteral("Bishop") : QString());
}

void TestCaseCards::openCaseCardReadsItsRecordsAsItsText_data() {
    QTest::addColumn<bool>("polyline");
    QTest::addColumn<double>("xc");
    QTest::addColumn<double>("r");
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Seventeen digits, so a state text written with fewer would give back a different number and
    // the comparison would show it.
    QTest::newRow("circle") << false << 12.345678901234567 << 20.5;
    QTest::newRow("polyline, its ends") << true << 12.0 << 20.5;
    QTest::newRow("no radius yet") << false << 12.0 << 0.0;
    // JSON has no way to write NaN or infinity as a number, so the text route loses such a value.
    // The route through the records has to drop the surface in the same cases.
    QTest::newRow("blank radius leaves the surface out") << false << 12.0 << nan;
    QTest::newRow("infinite centre leaves the surface out") << true << inf << 20.5;
    QTest::newRow("negative zero centre") << false << -0.0 << 3.0;
}

// The open case's card is read from its records, another case's from its stored text: both give the card the text
// of the same records gives.
void TestCaseCards::openCaseCardReadsItsRecordsAsItsText() {
    QFETCH(bool, polyline);
    QFETCH(double, xc);
    QFETCH(double, r);
    tarvelo::ProjectState state;
    state.analysis.slipSurface.shape =
        polyline ? tarvelo::SlipSurfaceSettings::Polyline : tarvelo::SlipSurfaceSettings::Circle;
    // The fields are the shown flag, the centre x and y, and the radius.
    state.analysis.trialCircle = {true, xc, -7.25, r};
    AnalysisCase entry;
    entry.criticalFs = 1.5;
    entry.criticalFsMethod = QStringLiteral("Spencer");
    entry.surfaceEnds = std::array<double, 4>{1.0, 2.5, -3.125, 4.0};
    entry.slidingMass = 45.66;
    const tarvelo::CaseCardData records = tarvelo::caseCardDataOf(entry, state);
    const tarvelo::CaseCardData text = tarvelo::caseCardDataOf(entry, tarvelo::projectToJsonString(state));
    QCOMPARE(records.surfaceByEnds, text.surfaceByEnds);
    QCOMPARE(records.centreX, text.centreX);
    // -0.0 equals 0.0 in a comparison, so the sign needs a check of its own. It would show on the
    // card as "-0.0000".
    QCOMPARE(std::signbit(records.centreX), std::signbit(text.centreX));
    QCOMPARE(records.centreY, text.centreY);
    QCOMPARE(records.radius, text.radius);
    QCOMPARE(tarvelo::caseCardLines(records), tarvelo::caseCardLines(text));
    QCOMPARE(records.entry, text.entry);
    QCOMPARE(records.slidingArea, text.slidingArea);
}

void TestCaseCards::cardFollowsTheOpenCase() {
    Fixture f({kMarkupName, QStringLiteral("B")});
    QLabel *title = f.panel.card()->findChild<QLabel *>(QStringLiteral("caseCardTitle"));
    QLabel *body = f.panel.card()->findChild<QLabel *>(QStringLiteral("caseCardBody"));
    QLabel *warning = f.panel.card()->findChild<QLabel *>(QStringLiteral("caseCardWarning"));
    QLabel *log = f.panel.card()->findChild<QLabel *>(QStringLiteral("caseCardLog"));
    QVERIFY(title && body && warning && log);
    QCOMPARE(title->text(), QStringLiteral("Critical surface"));
    QCOMPARE(body->text(), QStringLiteral("Not run"));
    QVERIFY(warning->isHidden());
    QVERIFY(log->isHidden());

    // The open case's result, with warnings that look like markup: shown as written.
    AnalysisCase &entry = f.document.editCases()[0];
    entry.warnings = QStringList{QStringLiteral("Crack <i>deep</i>"), QStringLiteral("Two")};
    entry.slidingMass = 12.34;
    // Stores the F.S. and sends the notice that also brings the warnings and the mass set above
    // onto the card.
    f.giveResult(0, 1.2344, QStringLiteral("M-P <b>"));
    QCOMPARE(title->text(), QString::fromUtf8("Critical surface · M-P <b>"));
    QCOMPARE(title->textFormat(), Qt::PlainText);
    // The open case's circle is the one on screen.
    const tarvelo::TrialCircle circle = f.document.state().analysis.trialCircle;
    QCOMPARE(body->text(),
             QStringList({QStringLiteral("F.S. 1.234"), QStringLiteral("x %1").arg(circle.xc, 0, 'f', 4),
                          QStringLiteral("y %1").arg(circle.yc, 0, 'f', 4),
                          QStringLiteral("R %1 m").arg(circle.r, 0, 'f', 4), QStringLiteral("Sliding mass 12.3 m2")})
                 .join(QLatin1Char('\n')));
    QCOMPARE(warning->text(), QString::fromUtf8("• Crack <i>deep</i>\n• Two"));
    QCOMPARE(warning->textFormat(), Qt::PlainText);
    QVERIFY(!warning->isHidden());
    QVERIFY(!log->isHidden());

    // Another case, not run, empties the card again.
    f.panel.caseList()->setCurrentRow(1);
    QCOMPARE(f.document.openCaseIndex(), 1);
    QCOMPARE(title->text(), QStringLiteral("Critical surface"));
    QCOMPARE(body->text(), QStringLiteral("Not run"));
    QVERIFY(warning->isHidden());
    QVERIFY(warning->text().isEmpty());
    QVERIFY(log->isHidden());
    // An index past the end of the list gives empty data and not a failure.
    QCOMPARE(f.panel.caseCardData(7).hasFs, false);
}

// ---------------------------------------------------------------------------------------------
// Ticking

void TestCaseCards::tickingSaysHowManyAndRecordsNothing() {
    Fixture f({"A", "B", "C"});
    QListWidget *list = f.panel.caseList();
    const QString message = QStringLiteral("%1 case(s) ticked: F5 (F.S. on the tool bar) will run all of them.");
    // The cases start out ticked, so unticking one of three leaves 2. The message counts what is
    // ticked after the change, down to 0.
    list->item(1)->setCheckState(Qt::Unchecked);
    QCOMPARE(f.status.text(), message.arg(2));
    QCOMPARE(f.status.styleSheet(), QStringLiteral("color: #069;"));
    QCOMPARE(f.document.cases()[1].checked, false);
    list->item(0)->setCheckState(Qt::Unchecked);
    list->item(2)->setCheckState(Qt::Unchecked);
    QCOMPARE(f.status.text(), message.arg(0));
    list->item(2)->setCheckState(Qt::Checked);
    QCOMPARE(f.status.text(), message.arg(1));
    // Ticking reaches the case's checked flag at once, but it is neither an undo step nor a change
    // to the project that would ask to be saved.
    QCOMPARE(f.undo.count(), 0);
    QVERIFY(!f.document.isModified());
}

// ---------------------------------------------------------------------------------------------
// The other ticked cases on the section

void TestCaseCards::overlaysOfStoredStates_data() {
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("sectionHasPoints");
    QTest::addColumn<bool>("drawn");
    QTest::addColumn<QRectF>("grid"); // null: no rectangle
    QTest::addColumn<int>("polygonPoints");
    QTest::addColumn<bool>("circle");
    // xc_min 20 is above xc_max 10. The overlay is expected with the limits in order, from (10, 5)
    // to (20, 8), because the canvas gets a smallest and a largest value.
    const QString manual = QStringLiteral(
        R"({"search":{"method":0,"grid_auto":false,"grid_manual":{"xc_min":20,"xc_max":10,"yc_min":5,"yc_max":8}}})");
    QTest::newRow("manual grid, limits swapped")
        << manual << true << true << QRectF(QPointF(10, 5), QPointF(20, 8)) << 0 << false;
    QTest::newRow("automatic grid") << QStringLiteral(R"({"search":{"method":0}})") << true << true
                                    << QRectF(QPointF(1, 3), QPointF(2, 4)) << 0 << false;
    // An automatic grid needs ranges from the section. Without them there is no rectangle, and a
    // case with nothing to show gives no overlay at all.
    QTest::newRow("automatic grid, no points")
        << QStringLiteral(R"({"search":{"method":0,"grid_auto":true}})") << false << false << QRectF() << 0 << false;
    // Two points do not enclose an area, so the polygon is passed over although it is enabled, and
    // the manual grid is used.
    QTest::newRow("two-point polygon falls back")
        << QStringLiteral(R"({"search":{"grid_polygon_enabled":true,"grid_polygon_points":[{"x":1,"y":1},{"x":2}],)"
                          R"("grid_auto":false,"grid_manual":{"xc_min":0,"xc_max":1,"yc_min":0,"yc_max":1}}})")
        << true << true << QRectF(0, 0, 1, 1) << 0 << false;
    // A usable polygon takes the place of the rectangle; the two are not shown together.
    QTest::newRow("three-point polygon")
        << QStringLiteral(R"({"search":{"grid_polygon_enabled":true,)"
                          R"("grid_polygon_points":[{"x":1,"y":1},{"x":2,"y":1},{"x":2,"y":3}]}})")
        << true << true << QRectF() << 3 << false;
    QTest::newRow("polygon switched off")
        << QStringLiteral(R"({"search":{"grid_polygon_enabled":false,"grid_auto":true,)"
                          R"("grid_polygon_points":[{"x":1,"y":1},{"x":2,"y":1},{"x":2,"y":3}]}})")
        << true << true << QRectF(QPointF(1, 3), QPointF(2, 4)) << 0 << false;
    QTest::newRow("entry-exit, circle hidden")
        << QStringLiteral(R"({"search":{"method":1},"trial_circle":{"shown":false,"xc":1,"yc":2,"r":5}})") << true
        << false << QRectF() << 0 << false;
    // Method 2 has no grid to draw, so the circle alone makes the overlay. With it hidden, as in
    // the row before, nothing would be left.
    QTest::newRow("block search, circle shown")
        << QStringLiteral(R"({"search":{"method":2},"trial_circle":{"shown":true,"xc":1,"yc":2,"r":5}})") << true
        << true << QRectF() << 0 << true;
    // r is missing and counts as 0, so the circle is not drawn even though it is marked as shown.
    QTest::newRow("circle of radius 0") << QStringLiteral(
                                               R"({"search":{"method":1},"trial_circle":{"shown":true,"xc":1,"yc":2}})")
                                        << true << false << QRectF() << 0 << false;
    QTest::newRow("not JSON") << QStringLiteral("{\"search\":") << true << false << QRectF() << 0 << false;
    // The text parses but the method is a word; the case is skipped instead of being taken for a
    // grid search with default values.
    QTest::newRow("value of the wrong kind")
        << QStringLiteral(R"({"search":{"method":"grid"}})") << true << false << QRectF() << 0 << false;
}

void TestCaseCards::overlaysOfStoredStates() {
    QFETCH(QString, state);
    QFETCH(bool, sectionHasPoints);
    QFETCH(bool, drawn);
    QFETCH(QRectF, grid);
    QFETCH(int, polygonPoints);
    QFETCH(bool, circle);
    // Position 0 is the open case, which is not drawn as an overlay, so the result holds the
    // second case or nothing.
    std::vector<AnalysisCase> cases(2);
    cases[0].name = QStringLiteral("open");
    cases[0].state = "{}";
    cases[1].name = QStringLiteral("other");
    cases[1].state = state.toStdString();
    cases[1].criticalFs = 1.4;
    tarvelo::OverlaySection section;
    // Stands in for the section's own calculation; an empty optional means that the section has no
    // points to derive ranges from.
    section.autoGridRanges =
        [sectionHasPoints]() -> std::optional<std::pair<std::pair<double, double>, std::pair<double, double>>> {
        if (!sectionHasPoints)
            return std::nullopt;
        return std::make_pair(std::make_pair(1.0, 2.0), std::make_pair(3.0, 4.0));
    };
    const std::vector<SlopeCanvas::CaseOverlay> overlays = tarvelo::caseOverlaysOf(cases, 0, section);
    QCOMPARE(overlays.size(), std::size_t(drawn ? 1 : 0));
    if (!drawn)
        return;
    const SlopeCanvas::CaseOverlay &o = overlays.front();
    QCOMPARE(o.name, QStringLiteral("other"));
    // A null rectangle in the row means that no grid is expected.
    QCOMPARE(o.gridShown, !grid.isNull());
    if (o.gridShown)
        QCOMPARE(QRectF(QPointF(o.gridXMin, o.gridYMin), QPointF(o.gridXMax, o.gridYMax)), grid);
    QCOMPARE(int(o.gridPolygon.size()), polygonPoints);
    QCOMPARE(o.circleShown, circle);
    QVERIFY(o.hasFs);
    QCOMPARE(o.fs, 1.4);
}

void TestCaseCards::overlayDirectionAndCrack_data() {
    QTest::addColumn<int>("facing");
    QTest::addColumn<QString>("state");
    QTest::addColumn<bool>("fromRight");
    // A fragment without its braces; the helper below joins it to the rest of each row to make one
    // JSON object with a circle to draw.
    const QString circle = QStringLiteral(R"("trial_circle":{"shown":true,"xc":1,"yc":2,"r":5})");
    const auto state = [&circle](const char *rest) {
        return QStringLiteral("{%1,%2}").arg(circle, QString::fromLatin1(rest));
    };
    // Facing 2 means the mass is entered from the right whatever the case stored, here reversed
    // false. The next row has the two the other way round: facing 1 wins over reversed true.
    QTest::newRow("faces left") << 2 << state(R"("analysis_direction":{"reversed":false})") << true;
    QTest::newRow("faces right") << 1 << state(R"("analysis_direction":{"reversed":true})") << false;
    // With facing 3 or 0 the section does not decide, so the case's own reversed flag is taken
    // over as it is.
    QTest::newRow("both ways: the case's own") << 3 << state(R"("analysis_direction":{"reversed":true})") << true;
    QTest::newRow("flat: the case's own") << 0 << state(R"("analysis_direction":{"reversed":false})") << false;
    // Method 3 follows the case's own flag even on a section that faces left, which otherwise
    // would give true.
    QTest::newRow("specified circle: the case's own")
        << 2 << state(R"("search":{"method":3},"analysis_direction":{"reversed":false})") << false;
    QTest::newRow("polyline: the case's own")
        << 2 << state(R"("slip_surface":{"shape":"polyline"},"analysis_direction":{"reversed":false})") << false;
}

void TestCaseCards::overlayDirectionAndCrack() {
    QFETCH(int, facing);
    QFETCH(QString, state);
    QFETCH(bool, fromRight);
    std::vector<AnalysisCase> cases(2);
    cases[1].state = state.toStdString();
    tarvelo::OverlaySection section;
    section.facing = facing;
    QList<QVariantList> calls;
    section.crackFace = [&calls](bool reversed, double, double, double r, int slices,
                                 std::vector<std::pair<double, double>> line, bool crackOn, bool angleOn, double angle,
                                 const slope_stability::CrackWater &) -> std::optional<SlopeCanvas::CrackFace> {
        calls << QVariantList{reversed, r, slices, int(line.size()), crackOn, angleOn, angle};
        SlopeCanvas::CrackFace face;
        // A value to recognise, so that the check below can tell that the face returned here is
        // the one placed in the overlay.
        face.x = 3.0;
        return face;
    };
    std::vector<SlopeCanvas::CaseOverlay> overlays = tarvelo::caseOverlaysOf(cases, 0, section);
    QCOMPARE(overlays.size(), std::size_t(1));
    QCOMPARE(overlays[0].fromRight, fromRight);
    QVERIFY(overlays[0].crackFace);
    QCOMPARE(overlays[0].crackFace->x, 3.0);
    // The defaults of a state without a crack: 30 slices, no line, both switches off, 60 degrees.
    QCOMPARE(calls, (QList<QVariantList>{{fromRight, 5.0, 30, 0, false, false, 60.0}}));

    // The crack's own values; the angle rule is read only with the crack switched off.
    cases[1].state = R"({"trial_circle":{"shown":true,"r":5,"n_slices":12},"tension_crack":{"enabled":true,)"
                     R"("angle_enabled":true,"angle_deg":45,"line":[{"x":0,"y":1},{"x":4}]}})";
    calls.clear();
    overlays = tarvelo::caseOverlaysOf(cases, 0, section);
    // One call per drawn circle: with a single other case, exactly one.
    QCOMPARE(calls.size(), 1);
    // mid(1) leaves the direction out. The line counts 2 points although the second has no y, and
    // the angle switch arrives as false although the state has it on, because the crack itself is
    // enabled.
    QCOMPARE(calls[0].mid(1), (QVariantList{5.0, 12, 2, true, false, 45.0}));
    // A face that cannot be found leaves the circle without one.
    section.crackFace = [](bool, double, double, double, int, std::vector<std::pair<double, double>>, bool, bool,
                           double, const slope_stability::CrackWater &) -> std::optional<SlopeCanvas::CrackFace> {
        // The exception must be caught inside caseOverlaysOf; otherwise one bad crack would take
        // the overlays of the other cases with it.
        throw std::invalid_argument("no face");
    };
    overlays = tarvelo::caseOverlaysOf(cases, 0, section);
    QCOMPARE(overlays.size(), std::size_t(1));
    QVERIFY(overlays[0].circleShown);
    QVERIFY(!overlays[0].crackFace);
}

void TestCaseCards::overlayColoursAndSkippedCases() {
    // The centre is missing and the circle is drawn all the same, because the radius is what
    // decides.
    const std::string circle = R"({"trial_circle":{"shown":true,"r":5}})";
    std::vector<AnalysisCase> cases(8);
    for (int k = 0; k < 8; ++k) {
        cases[std::size_t(k)].name = QString::number(k);
        cases[std::size_t(k)].state = circle;
    }
    cases[1].checked = false; // not ticked
    cases[2].state.clear();   // never stored
    // Case 0 is open (and ticked): never an overlay.
    const std::vector<SlopeCanvas::CaseOverlay> overlays = tarvelo::caseOverlaysOf(cases, 0, {});
    QStringList drawn;
    QStringList colours;
    for (const SlopeCanvas::CaseOverlay &o : overlays) {
        drawn << o.name;
        colours << o.colour.name();
    }
    // Three of the eight are missing for different reasons: 0 is the open case, 1 is not ticked
    // and 2 has no stored state. The rest keep the order of the list.
    QCOMPARE(drawn, (QStringList{"3", "4", "5", "6", "7"}));
    // The fourth case keeps its colour whatever is ticked before it; the seventh repeats the first.
    QCOMPARE(colours, (QStringList{"#a0288c", "#465abe", "#965a1e", "#008282", "#c86e00"}));
}

void TestCaseCards::overlaysFollowTheCheckBoxAndTicks() {
    Fixture f({"A", "B", "C"});
    // The other cases' stored states: B's circle and C's, as stored.
    f.document.editCases()[1].state = R"({"trial_circle":{"shown":true,"xc":1,"yc":2,"r":5}})";
    f.document.editCases()[2].state = R"({"trial_circle":{"shown":true,"xc":3,"yc":4,"r":6}})";
    // Gives B an F.S. for its overlay and sends the change notice that the direct edits above did
    // not send.
    f.giveResult(1, 1.1);
    QCheckBox *check = f.panel.showTickedCasesCheck();
    QVERIFY(check && !check->isChecked());
    f.panel.refreshCaseOverlays();
    // With the box off the ticks have no effect on the section, and the slip surface keeps its own
    // style.
    QVERIFY(f.canvas.resultsShown().caseOverlays.empty());
    QVERIFY(f.canvas.resultsShown().useSlipStyle);

    check->setChecked(true);
    // Two and not three: A is ticked as well, but it is the open case and already drawn as itself.
    QCOMPARE(f.canvas.resultsShown().caseOverlays.size(), std::size_t(2));
    QCOMPARE(f.canvas.resultsShown().caseOverlays[0].name, QStringLiteral("B"));
    QVERIFY(f.canvas.resultsShown().caseOverlays[0].hasFs);
    // C's colour comes from its place in the list, third, and not from being the second overlay.
    QCOMPARE(f.canvas.resultsShown().caseOverlays[1].colour, QColor(0x1e, 0x78, 0x28));
    QVERIFY(!f.canvas.resultsShown().useSlipStyle);

    // Unticking a case takes it off the section.
    f.panel.caseList()->item(1)->setCheckState(Qt::Unchecked);
    QCOMPARE(f.canvas.resultsShown().caseOverlays.size(), std::size_t(1));
    QCOMPARE(f.canvas.resultsShown().caseOverlays[0].name, QStringLiteral("C"));

    check->setChecked(false);
    QVERIFY(f.canvas.resultsShown().caseOverlays.empty());
    QVERIFY(f.canvas.resultsShown().useSlipStyle);
}

// ---------------------------------------------------------------------------------------------
// The case menu

void TestCaseCards::caseMenuEntries_data() {
    QTest::addColumn<int>("count");
    QTest::addColumn<int>("open");
    QTest::addColumn<QList<bool>>("enabled"); // clone, rename, delete, up, down, compare
    // The last remaining case cannot be deleted and has nowhere to move, but comparing stays
    // available.
    QTest::newRow("single case") << 1 << 0 << QList<bool>{true, true, false, false, false, true};
    QTest::newRow("first of three") << 3 << 0 << QList<bool>{true, true, true, false, true, true};
    QTest::newRow("middle of three") << 3 << 1 << QList<bool>{true, true, true, true, true, true};
    QTest::newRow("last of three") << 3 << 2 << QList<bool>{true, true, true, true, false, true};
}

void TestCaseCards::caseMenuEntries() {
    QFETCH(int, count);
    QFETCH(int, open);
    QFETCH(QList<bool>, enabled);
    QStringList names;
    for (int k = 0; k < count; ++k)
        names << QStringLiteral("Case %1").arg(k + 1);
    Fixture f(names, open);
    // Made without a parent, so the test owns the menu and has to delete it.
    std::unique_ptr<QMenu> menu(f.panel.buildCaseContextMenu(nullptr));
    QStringList texts;
    QList<bool> states;
    for (QAction *action : menu->actions()) {
        if (action->isSeparator()) {
            // A separator goes into the texts as "-" but adds no state, so the eight texts belong
            // to six enabled flags.
            texts << QStringLiteral("-");
            continue;
        }
        texts << action->text();
        states << action->isEnabled();
    }
    QCOMPARE(texts,
             (QStringList{"Clone", "Rename...", "Delete", "-", "Move up", "Move down", "-", "Compare cases..."}));
    QCOMPARE(states, enabled);

    // The entries reach their commands: cloning adds a case.
    menu->actions().first()->trigger();
    QCOMPARE(int(f.document.cases().size()), count + 1);
}

void TestCaseCards::rightClickOpensTheClickedCaseFirst() {
    Fixture f({"A", "B", "C"});
    QWidget *card = f.panel.card();
    // Tall enough for three rows with empty space under them, which the click below the list
    // needs; the check on indexAt confirms it.
    card->resize(300, 400);
    card->show();
    QVERIFY(QTest::qWaitForWindowExposed(card));
    QListWidget *list = f.panel.caseList();

    // Below the last row: no menu, no switch.
    const QPoint below(5, list->viewport()->height() - 3);
    QVERIFY(!list->indexAt(below).isValid());
    bool menuShown = false;
    // If a menu did come up it would block the call below. The timer then closes it, so the test
    // fails with a message and does not hang.
    QTimer::singleShot(300, [&menuShown] {
        if (QWidget *popup = QApplication::activePopupWidget()) {
            menuShown = true;
            popup->close();
        }
    });
    f.panel.onCaseContextMenuRequested(below);
    // Waits past the timer's 300 ms, so that its answer is in before menuShown is read.
    QTest::qWait(400);
    QVERIFY(!menuShown);
    QCOMPARE(f.document.openCaseIndex(), 0);

    // On the last row: that case opens, and the menu speaks of it ("Move down" off).
    QStringList enabled;
    // Set up before the request, because the menu blocks until it is closed. The entries are read
    // while it is open, after the switch to the clicked case.
    whenShown([&enabled](QWidget *shown) {
        for (QAction *action : shown->actions()) {
            if (action->isEnabled() && !action->isSeparator())
                enabled << action->text();
        }
    });
    f.panel.onCaseContextMenuRequested(list->visualItemRect(list->item(2)).center());
    QCOMPARE(f.document.openCaseIndex(), 2);
    QCOMPARE(enabled, (QStringList{"Clone", "Rename...", "Delete", "Move up", "Compare cases..."}));
}

// ---------------------------------------------------------------------------------------------
// The chip

void TestCaseCards::chipLowestOfTheTicked_data() {
    QTest::addColumn<std::optional<double>>("openFs");
    QTest::addColumn<double>("otherFs");
    QTest::addColumn<bool>("otherTicked");
    QTest::addColumn<bool>("openTicked");
    QTest::addColumn<QString>("tail"); // what follows the name
    const QString fs12 = QStringLiteral("<span style=\"color:#c2410c\">1.200</span>");
    // The part with "min" appears when a ticked case lies below the open one; the lowest value and
    // the open case's value each get their own colour.
    QTest::newRow("lower ticked case")
        << std::optional<double>(1.2) << 1.1 << true << true
        << QString::fromUtf8(" · %1 · min <span style=\"color:#c2410c\">1.100</span>").arg(fs12);
    QTest::newRow("lower case not ticked")
        << std::optional<double>(1.2) << 1.1 << false << true << QString::fromUtf8(" · %1").arg(fs12);
    // An equal value adds nothing to what the chip already shows, so there is no "min".
    QTest::newRow("equal ticked case") << std::optional<double>(1.2) << 1.2 << true << true
                                       << QString::fromUtf8(" · %1").arg(fs12);
    // The open case does not have to be ticked for its own F.S. to be shown or for a lower ticked
    // one to be named.
    QTest::newRow("open not ticked, lower ticked")
        << std::optional<double>(1.6) << 1.4 << true << false
        << QString::fromUtf8(" · <span style=\"color:#000000\">1.600</span> · min <span "
                             "style=\"color:#1d4ed8\">1.400</span>");
    // With no F.S. to compare against, the lowest ticked value is still given.
    QTest::newRow("open not run") << std::optional<double>() << 0.9 << true << true
                                  << QString::fromUtf8(" · not run · min <span style=\"color:#c00000\">0.900</span>");
}

void TestCaseCards::chipLowestOfTheTicked() {
    QFETCH(std::optional<double>, openFs);
    QFETCH(double, otherFs);
    QFETCH(bool, otherTicked);
    QFETCH(bool, openTicked);
    QFETCH(QString, tail);
    Fixture f({"Open", "Other"});
    if (openFs)
        f.giveResult(0, *openFs);
    f.giveResult(1, otherFs);
    // Ticks are set after the results, so the text has to follow both. The checked string begins
    // with the open case's place, the number of cases and its name.
    f.document.setCaseTicked(1, otherTicked);
    f.document.setCaseTicked(0, openTicked);
    QCOMPARE(f.panel.casesChipText(), QString::fromUtf8("1/2 · Open") + tail);
}

void TestCaseCards::chipElidesALongName() {
    const QString longName = QStringLiteral("A very long name of an analysis case that goes on and on and on");
    Fixture f({longName});
    f.giveResult(0, 1.2);
    QFont font = f.panel.caseList()->font();
    // The name is shortened by measured width, so the test must measure in the same weight as the
    // chip, or its sums would not match.
    font.setWeight(QFont::DemiBold);
    const QFontMetrics metrics(font);
    // Widths are those of the visible text; the colour tags in the chip's rich text take up no
    // room.
    const QString text = plainOf(f.panel.casesChipText());
    QVERIFY2(text.contains(QChar(0x2026)), qPrintable(text));
    // The whole text fits the narrowest card (less the button's room).
    QVERIFY2(metrics.horizontalAdvance(text) <= 272 - 24, qPrintable(text));

    // However wide the other parts are, the name keeps 40 pixels.
    QFont large = f.panel.caseList()->font();
    large.setPixelSize(32);
    f.panel.caseList()->setFont(large);
    large.setWeight(QFont::DemiBold);
    const QFontMetrics largeMetrics(large);
    // (no chip here: the button takes no room)
    QVERIFY(largeMetrics.horizontalAdvance(QStringLiteral("1/1 \u00b7  \u00b7 1.200")) > 272 - 24 - 40);
    // The chip reads place, name and F.S. with " · " between them, so field 1 is the name as
    // shortened.
    const QString name = plainOf(f.panel.casesChipText()).section(QString::fromUtf8(" · "), 1, 1);
    QVERIFY2(!name.isEmpty() && largeMetrics.horizontalAdvance(name) <= 40, qPrintable(name));
    QCOMPARE(name, largeMetrics.elidedText(longName, Qt::ElideRight, 40));
}

void TestCaseCards::chipListOfTwentyCases() {
    QStringList names;
    for (int k = 0; k < 20; ++k)
        names << QStringLiteral("Case %1").arg(k + 1);
    // Case 5 is open. The unticked case is the one before it, so the current row and the pale row
    // are different ones.
    Fixture f(names, 4);
    f.giveResult(3, 1.05);
    f.document.setCaseTicked(3, false);
    QWidget host;
    host.resize(900, 600);
    auto *layout = new QVBoxLayout(&host);
    auto *tabs = new QTabWidget(&host);
    auto *canvas = new QWidget;
    tabs->addTab(canvas, QStringLiteral("Cross Section"));
    layout->addWidget(tabs);
    f.panel.attachToView(tabs, canvas);
    // The card needs a shown parent here, because folding it away for the chip and placing the
    // list next to the chip depend on real geometry.
    f.panel.card()->setParent(&host);
    host.show();
    QVERIFY(QTest::qWaitForWindowExposed(&host));
    f.panel.setCasesFolded(true);

    f.panel.showCasesChipList();
    QTreeWidget *list = f.panel.casesChipList();
    QVERIFY(list && list->isVisible());
    QCOMPARE(list->objectName(), QStringLiteral("casesChipList"));
    QCOMPARE(list->topLevelItemCount(), 20);
    QCOMPARE(list->currentItem(), list->topLevelItem(4));
    const int rowHeight = list->visualItemRect(list->topLevelItem(0)).height();
    QVERIFY(rowHeight > 0);
    // Sixteen of the twenty rows are visible at once and the others are reached by scrolling; the
    // frame adds its width above and below.
    QCOMPARE(list->height(), 16 * rowHeight + 2 * list->frameWidth());
    QVERIFY(list->width() >= 272);
    const QTreeWidgetItem *unticked = list->topLevelItem(3);
    QCOMPARE(unticked->text(2), QStringLiteral("1.050"));
    // An unticked case keeps the colour of its F.S. but at alpha 110, and its name is just as
    // pale. Row 5 is ticked and fully opaque even without a result.
    QCOMPARE(unticked->foreground(2).color(), QColor(0xc2, 0x41, 0x0c, 110));
    QCOMPARE(unticked->foreground(1).color().alpha(), 110);
    QCOMPARE(list->topLevelItem(5)->text(2), QStringLiteral("not run"));
    QCOMPARE(list->topLevelItem(5)->foreground(1).color().alpha(), 255);
    // Its right edge lines up with the chip's, 2 pixels below it.
    const QPoint chipBottomRight =
        f.panel.chip()->mapToGlobal(QPoint(f.panel.chip()->width(), f.panel.chip()->height()));
    // QRect::right() is the last pixel inside, left + width - 1, while the chip's corner is taken
    // at its full width; the 1 makes the two comparable.
    QCOMPARE(list->geometry().right() + 1, chipBottomRight.x());
    QCOMPARE(list->geometry().top(), chipBottomRight.y() + 2);

    // Choosing a row opens its case and shows the results again.
    const int shown = f.services.resultsShown;
    // Sends the signal of a click directly, so the test does not depend on the row being scrolled
    // into view or on mouse coordinates.
    Q_EMIT list->itemClicked(list->topLevelItem(7), 1);
    QVERIFY(list->isHidden());
    QCOMPARE(f.document.openCaseIndex(), 7);
    QCOMPARE(f.services.resultsShown, shown + 1);
    // host is destroyed before the fixture and deletes its children. Taking the card out first
    // leaves it to the panel, which still refers to it.
    f.panel.card()->setParent(nullptr);
}

void TestCaseCards::steppingShowsTheResultsEvenAtTheEnds() {
    Fixture f({"A", "B"});
    // There is no case before the first, so the open case stays, yet the results are brought back
    // on the section.
    f.panel.previousCaseAction()->trigger();
    QCOMPARE(f.document.openCaseIndex(), 0);
    QCOMPARE(f.services.resultsShown, 1);
    f.panel.nextCaseAction()->trigger();
    QCOMPARE(f.document.openCaseIndex(), 1);
    f.panel.nextCaseAction()->trigger();
    QCOMPARE(f.document.openCaseIndex(), 1);
    // A step of -5 from position 1 would end at -4. It is not cut down to the first case; the open
    // case simply stays.
    f.panel.stepCase(-5);
    QCOMPARE(f.document.openCaseIndex(), 1);
    // One for each of the four steps, of which a single one changed the case.
    QCOMPARE(f.services.resultsShown, 4);
}

// ---------------------------------------------------------------------------------------------
// The full log

void TestCaseCards::fullLogFollowsTheOpenCase() {
    Fixture f({kMarkupName, "From file"});
    QCOMPARE(f.panel.fullLogText(0), QStringLiteral("Not run."));
    // A position past the end gives an empty text, unlike a case without a result, which says "Not
    // run."
    QCOMPARE(f.panel.fullLogText(9), QString());

    // Rows stored in a file without a log: the rows, no warnings.
    AnalysisCase &stored = f.document.editCases()[1];
    stored.resultRows = {
        row(QStringLiteral("From file"), QStringLiteral("Bishop Simplified"), QStringLiteral("1.321"), 1.321)};
    // Stored with the inputs they were computed from, so that a switch keeps them.
    f.document.restampInputsPrints({1});
    const QStringList lines = f.panel.fullLogText(1).split(QLatin1Char('\n'));
    // The table's rows start at the third line, with tabs between the columns.
    QVERIFY2(lines.size() > 2 && lines.at(2).startsWith(QStringLiteral("Bishop Simplified\t1.321")),
             qPrintable(lines.join(QLatin1Char('|'))));
    QVERIFY(lines.contains(QStringLiteral("WARNINGS (0)")));

    // The window: its title names the open case as typed, its text is the log.
    f.panel.showFullLog();
    // A QPointer turns null when the dialog is deleted, which is how the test sees further down
    // that closing destroys it.
    QPointer<QDialog> dialog = f.panel.fullLogDialog();
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->objectName(), QStringLiteral("fullLogDialog"));
    QCOMPARE(dialog->size(), QSize(720, 480));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Full log: ") + kMarkupName);
    auto *text = dialog->findChild<QTextBrowser *>(QStringLiteral("fullLogText"));
    QVERIFY(text);
    // The open case is the first one, which has no result, so the window starts with the same text
    // as fullLogText(0).
    QCOMPARE(text->toPlainText(), QStringLiteral("Not run."));
    dialog->findChild<QPushButton *>(QStringLiteral("fullLogCopy"))->click();
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Not run."));
    QVERIFY(dialog->findChild<QPushButton *>(QStringLiteral("fullLogClose"))->isDefault());

    // It follows a switch.
    f.panel.caseList()->setCurrentRow(1);
    // The same window and the same text widget are used after the switch; only their contents
    // change.
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Full log: From file"));
    QVERIFY(text->toPlainText().contains(QStringLiteral("1.321")));
    // Opening it again raises the same window.
    f.panel.showFullLog();
    QCOMPARE(f.panel.fullLogDialog(), dialog.data());

    // Closed, it is gone; opened again, it is new and of its first size.
    dialog->resize(300, 200);
    dialog->findChild<QPushButton *>(QStringLiteral("fullLogClose"))->click();
    // The deletion happens in the event loop after the click, so the check is repeated until it
    // has.
    QTRY_VERIFY(!dialog);
    QVERIFY(!f.panel.fullLogDialog());
    f.panel.showFullLog();
    QVERIFY(f.panel.fullLogDialog());
    QCOMPARE(f.panel.fullLogDialog()->size(), QSize(720, 480));
    f.panel.fullLogDialog()->close();
}

// ---------------------------------------------------------------------------------------------
// Compare cases

void TestCaseCards::compareThreeCases() {
    Fixture f({"Static", kMarkupName, "Rapid drawdown", "Not run"});
    // Sets the reported F.S. and method of three cases; the fourth, which is itself called "Not
    // run", gets none. The stored rows that this also writes are replaced below.
    f.giveResult(0, 1.45, QStringLiteral("Morgenstern-Price"));
    f.giveResult(1, 1.12, QStringLiteral("Spencer"));
    f.giveResult(2, 0.98, QStringLiteral("Bishop Simplified"));
    // The table holds Static's rows (a batch), and rows of a case no longer in the list.
    const auto addRow = [&f](const QString &name, const QString &method, const QString &text, const QVariant &fs) {
        const int at = f.table.rowCount();
        f.table.insertRow(at);
        f.table.setItem(at, 0, new QTableWidgetItem(name));
        f.table.setItem(at, 1, new QTableWidgetItem(method));
        auto *item = new QTableWidgetItem(text);
        // The raw value sits beside the text under Qt::UserRole, so the comparison has a number
        // and need not parse "1.400".
        item->setData(Qt::UserRole, fs);
        f.table.setItem(at, 2, item);
    };
    // Comes first in the table, though it must end up last in the comparison, because its name is
    // not in the list of cases.
    addRow(QStringLiteral("Gone"), QStringLiteral("Spencer"), QStringLiteral("2.000"), 2.0);
    addRow(QStringLiteral("Static"), QStringLiteral("Bishop Simplified"), QStringLiteral("1.400"), 1.4);
    addRow(QStringLiteral("Static"), QStringLiteral("Morgenstern-Price (half-sine)"), QStringLiteral("1.450"), 1.45);
    addRow(QStringLiteral("Static"), QStringLiteral("Janbu corrected (f0)"), QStringLiteral("1.300"), 1.3);
    // Static's stored rows lose to the table's; the other two cases' stored rows are taken.
    f.document.editCases()[0].resultRows = {row("Static", "Spencer", "9.999", 9.999)};
    // "bishop" is another spelling of Bishop Simplified and has to land in the same column. The
    // refused row has a word as its data and the row with "--" has none; neither is a number.
    f.document.editCases()[1].resultRows = {row(kMarkupName, "bishop", "1.100", 1.1),
                                            row(kMarkupName, "Spencer", "1.120", 1.12),
                                            row(kMarkupName, "Morgenstern-Price", "refused: crack", "refused")};
    f.document.editCases()[2].resultRows = {row("Rapid drawdown", "Bishop Simplified", "0.980", 0.98),
                                            row("Rapid drawdown", "Spencer", "--", QVariant())};

    // The dialog has no accessor here, so it is found by name among the top-level windows that
    // were not there before the call.
    const QList<QWidget *> before = QApplication::topLevelWidgets();
    // Returns with the dialog still open, so the test can go on to inspect it; the case without
    // results ends in a blocking message box instead.
    f.panel.onCompareCases();
    QDialog *dialog = nullptr;
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (widget->objectName() == QStringLiteral("compareCasesDialog") && !before.contains(widget))
            dialog = qobject_cast<QDialog *>(widget);
    }
    QVERIFY(dialog && dialog->isVisible());
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Compare cases: critical FS"));
    QVERIFY(dialog->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(dialog->width() >= 700);
    QCOMPARE(dialog->height(), 520);

    // The data: one row per case met, in the list's order, the unknown name last; one column per
    // method, the aliases joined and the tails cut.
    auto *table = dialog->findChild<QTableWidget *>(QStringLiteral("compareCasesTable"));
    QVERIFY(table);
    QStringList rows;
    for (int r = 0; r < table->rowCount(); ++r)
        rows << table->verticalHeaderItem(r)->text();
    // The case called "Not run" has no rows anywhere and therefore no line in the data, though it
    // keeps its place on the graph.
    QCOMPARE(rows, (QStringList{"Static", kMarkupName, "Rapid drawdown", "Gone"}));
    QStringList columns;
    for (int c = 0; c < table->columnCount(); ++c)
        columns << table->horizontalHeaderItem(c)->text();
    // The order in which the table's rows name the methods: Spencer from "Gone", then the three of
    // "Static". "(half-sine)" and "(f0)" are the tails cut off.
    QCOMPARE(columns, (QStringList{"Spencer", "Bishop Simplified", "Morgenstern-Price", "Janbu corrected"}));
    const auto cellAt = [table](int r, int c) { return table->item(r, c); };
    // The 9.999 stored for Static must not fill this gap: once the table has rows of a case, that
    // case's stored rows are left aside as a whole.
    QCOMPARE(cellAt(0, 0)->text(), QStringLiteral("No convergence")); // Static has no Spencer row in the table
    QCOMPARE(cellAt(0, 1)->text(), QStringLiteral("1.400"));
    QCOMPARE(cellAt(1, 1)->text(), QStringLiteral("1.100"));
    // A refusal keeps its own words and is not turned into "No convergence", but has the same red.
    QCOMPARE(cellAt(1, 2)->text(), QStringLiteral("refused: crack"));
    QCOMPARE(cellAt(1, 2)->foreground().color(), QColor(160, 0, 0));
    QCOMPARE(cellAt(2, 0)->text(), QStringLiteral("No convergence")); // "--"
    QCOMPARE(cellAt(2, 0)->foreground().color(), QColor(160, 0, 0));
    // A cell with a number sets no colour of its own and follows the palette.
    QCOMPARE(cellAt(0, 1)->foreground().style(), Qt::NoBrush);
    QCOMPARE(cellAt(3, 0)->text(), QStringLiteral("2.000"));
    QVERIFY(!(cellAt(0, 1)->flags() & Qt::ItemIsEditable));

    // The graph: every case of the list, the reported F.S. shown alone at first.
    auto *chart = dialog->findChild<tarvelo::CompareCasesChart *>(QStringLiteral("compareCasesChart"));
    QVERIFY(chart);
    QVERIFY(chart->shown(0));
    QVERIFY(!chart->shown(1));
    // Asking for a series that does not exist answers false.
    QVERIFY(!chart->shown(99));
    // The number in the box's name is the number of the series: 0 is the reported F.S. and the
    // methods follow from 1 in column order.
    auto *spencerBox = dialog->findChild<QCheckBox *>(QStringLiteral("compareSeries1"));
    QVERIFY(spencerBox && !spencerBox->isChecked());
    QCOMPARE(spencerBox->text(), QStringLiteral("Spencer"));
    QCOMPARE(dialog->findChild<QCheckBox *>(QStringLiteral("compareSeries0"))->text(),
             QStringLiteral("Reported F.S. (each case's method)"));
    spencerBox->setChecked(true);
    QVERIFY(chart->shown(1));
    // Runs the same steps on the same input to see the numbers themselves: rows from the table or
    // the cases, then values by case and method, then one series each.
    const std::vector<tarvelo::CompareSeries> series = tarvelo::compareSeriesOf(
        tarvelo::collectCompareData(tarvelo::compareRowsOf(&f.table, f.document.cases()), f.document.cases()),
        f.document.cases());
    // The reported F.S. and the four methods.
    QCOMPARE(series.size(), std::size_t(5));
    // One place per case of the list, with a gap for the case not run. "Gone" is in no series,
    // since it has no place in the list.
    QCOMPARE(series[0].fs, (std::vector<std::optional<double>>{1.45, 1.12, 0.98, std::nullopt}));
    // Spencer: no point where the case had none, where it failed, or where the row was refused.
    QCOMPARE(series[1].fs, (std::vector<std::optional<double>>{std::nullopt, 1.12, std::nullopt, std::nullopt}));
    // Series 3 is Morgenstern-Price: a point for Static and a gap for the refused row of the
    // second case.
    QCOMPARE(series[3].fs, (std::vector<std::optional<double>>{1.45, std::nullopt, std::nullopt, std::nullopt}));
    auto *gaps = dialog->findChild<QLabel *>(QStringLiteral("compareCasesGaps"));
    // The "Not run" in brackets is the name of the fourth case, listed as one that has no result.
    QCOMPARE(gaps->text(), QStringLiteral("No point where a case has no value: not run (Not run), or the method did "
                                          "not converge for it."));
    // The dialog passes its hint label to the services, so the window around it can show or hide
    // hints in one place.
    QCOMPARE(f.services.hints.size(), 1);
    QCOMPARE(f.services.hints.front()->objectName(), QStringLiteral("hint"));

    // Saves pictures of both tabs when the environment variable names a folder; without it this
    // block is skipped and no file is written.
    if (const QString dir = qEnvironmentVariable("TARVELO_SHOT_DIR"); !dir.isEmpty()) {
        auto *tabs = dialog->findChild<QTabWidget *>(QStringLiteral("compareCasesTabs"));
        dialog->findChild<QCheckBox *>(QStringLiteral("compareSeries2"))->setChecked(true);
        // Lets the event loop run so that the newly ticked series is painted before the window is
        // grabbed.
        QTest::qWait(200);
        dialog->grab().save(dir + QStringLiteral("/compare-cases-graph.png"));
        tabs->setCurrentIndex(1);
        QTest::qWait(200);
        dialog->grab().save(dir + QStringLiteral("/compare-cases-data.png"));
    }

    // The dialog deletes itself on closing, so the plain pointer must not be used after the click;
    // the QPointer can still be asked.
    QPointer<QDialog> guard(dialog);
    dialog->findChild<QPushButton *>(QStringLiteral("compareCasesClose"))->click();
    QTRY_VERIFY(!guard);
}

void TestCaseCards::compareWithoutResultsSaysSo() {
    Fixture f({"A", "B"});
    QString title;
    QString text;
    // Has to be set up before the command, because the message box blocks it. That is also why the
    // locals can be captured by reference: they outlive the box.
    whenShown([&](QWidget *shown) {
        title = shown->windowTitle();
        if (auto *box = qobject_cast<QMessageBox *>(shown))
            text = box->text();
    });
    f.panel.onCompareCases();
    // If no box appeared within the 5 s, the title would still be empty and this check would fail.
    QCOMPARE(title, QStringLiteral("Compare Cases"));
    QCOMPARE(text, QStringLiteral("No results yet. Tick the cases you want to compare, then press F5 (F.S. on "
                                  "the tool bar)."));
}

// Creates the QApplication before the test object, which the fixture's widgets, the clipboard and
// the pop-up handling rely on.
QTEST_MAIN(TestCaseCards)
#include "tst_casecards.moc"
