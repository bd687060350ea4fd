// The Critical surface search page without a window: its widgets in order, what each method
// shows and says, edits written to the open case's records with their undo steps, the records
// shown again after a load or an undo, the block-grid tables, and the controls of other pages
// that follow the method and the slip-surface shape.
#include "PageFields.h"
#include "PageWalk.h"

#include "document/ProjectDocument.h"
#include "inputs/CoordinateTables.h"
#include "inputs/SearchPage.h"
#include "inputs/SearchPageServices.h"
#include "widgets/PreciseSpinBox.h"

#include <QActionGroup>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

#include <functional>
#include <map>
#include <memory>
#include <tuple>

using pagefields::field;

namespace {

// Entry-exit range field k: left from x, y, left to x, y, right from x, y, right to x, y.
tarvelo::PreciseSpinBox *rangeField(const QWidget &page, std::size_t k) {
    // The order is the one that entryExit.ranges and defaultRanges use, so k serves as the index
    // for the field and for both arrays. For example, k = 3 is entryExitLeftY2, and typing 9.5
    // there ends up in ranges[3]. k must be below 8; nothing checks it here.
    static const char *const names[8] = {"entryExitLeftX1",  "entryExitLeftY1",  "entryExitLeftX2",
                                         "entryExitLeftY2",  "entryExitRightX1", "entryExitRightY1",
                                         "entryExitRightX2", "entryExitRightY2"};
    return field<tarvelo::PreciseSpinBox>(page, names[k]);
}

// What the page asks of the window, recorded in order; edits are recorded in the document (with
// its undo stack) as the window records them.
class FakeSearchServices : public tarvelo::SearchPageServices {
public:
    // The services keep a reference to the document and do not own it, so the document has to live
    // longer than they do.
    explicit FakeSearchServices(tarvelo::ProjectDocument &document) : document_(document) {}

    void updateCanvasFromInputs() override { events << QStringLiteral("redraw"); }
    // Logged under its own text, so a test can tell it from a full redraw when it compares the
    // whole list. A filter on "redraw" catches both, because QStringList::filter matches parts of
    // a string.
    void redrawKeepingResults() override { events << QStringLiteral("redraw keeping results"); }
    void commitEdit(tarvelo::ProjectDocument::Parts parts, const QString &stepName) override {
        // Logged before the document is told, so the list shows the order in which the page asked
        // for things, whatever the notification sets off in it.
        events << QStringLiteral("commit ") + stepName;
        // The notification comes before the snapshot: listeners have shown the new records by the
        // time the undo step is taken. The step goes to the fixture's QUndoStack, which lets the
        // tests count steps and undo them for real.
        document_.notifyChanged(parts);
        document_.pushSnapshotIfChanged(stepName);
    }
    // Unlike commitEdit this leaves the document alone. A page calling it would show up as a "step
    // ..." event and add nothing to the undo stack, and a filter on "commit" would not find it.
    void pushSnapshotIfChanged(const QString &stepName) override { events << QStringLiteral("step ") + stepName; }
    // The kind of status is dropped, so the tests compare what is said and not how it is flagged.
    void reportStatus(tarvelo::StatusKind, const QString &text) override { events << QStringLiteral("status ") + text; }
    void clearStatus() override { events << QStringLiteral("status cleared"); }
    QIcon barIcon(const QString &) const override { return {}; }
    void helpTopic(QLabel *label, const QString &id, const QString &title) override {
        // The body is the label's text at the time of the call, so the label has to be filled
        // before it is handed over. An id given again replaces its earlier entry, which happens
        // when two pages are built over the same services.
        topics[id] = {title, label->text()};
        label->setObjectName(QStringLiteral("helpLink"));
        label->setProperty("helpTopic", id);
    }
    void greyUntilSelected(QAbstractItemView *, QPushButton *, const QString &) override {}
    // The labels pile up over all the pages built with these services and are not owned here, so
    // counts and last() depend on how many pages a test has made.
    void registerHint(QLabel *label) override { hints << label; }
    void addHelpTopic(const QString &id, const QString &title, const QString &body) override {
        topics[id] = {title, body};
    }
    void onSolverInputEdited() override { events << QStringLiteral("solver input"); }
    // Empty until a test fills defaultRanges, which stands for a section whose ranges cannot be
    // worked out. An array of eight zeros is a present value and means something else.
    std::optional<std::array<double, 8>> defaultEntryExitRanges() const override { return defaultRanges; }
    void refreshSegmentedFromCombos() override {}
    slope_stability::GridSearchParams defaultGridParams() const override { return box(false); }
    // The extended and the default pass differ in one number, the lower end of yc_range: 19.5
    // against 25. That number tells a test which of the two the page asked for.
    slope_stability::GridSearchParams extendedGridParams() const override { return box(true); }
    void showSlipSurfaceStep() override { events << QStringLiteral("slip surface step"); }
    void onAddTextAnnotation() override { events << QStringLiteral("add text"); }
    void onPlaceTextAnnotationClicked() override { events << QStringLiteral("place text"); }
    void onDeleteTextAnnotation() override { events << QStringLiteral("delete text"); }
    void onAddArrowAnnotation() override { events << QStringLiteral("add arrow"); }
    void onPlaceArrowAnnotationClicked() override { events << QStringLiteral("place arrow"); }
    void onDeleteArrowAnnotation() override { events << QStringLiteral("delete arrow"); }
    void setAnalysisDirection(bool reversed) override {
        // The request is logged and the record stays as it was, so directionReversed() goes on
        // answering the old direction after this call.
        events << (reversed ? QStringLiteral("direction right to left") : QStringLiteral("direction left to right"));
    }
    // No slope decides here: the direction is the one set.
    bool directionReversed() const override { return document_.state().analysis.reversed; }

    // The pass the runs would answer: a box and a tangent range, lengthened down when extended.
    slope_stability::GridSearchParams box(bool extended) const {
        slope_stability::GridSearchParams params;
        params.xc_range = {15.0, 95.0};
        params.yc_range = {extended ? 19.5 : 25.0, 52.5};
        // The names go by depth and not by height: min_depth_y is the shallow end at 19 and
        // max_depth_y the deep end at 0, so the "min" is the larger Y. Both passes share these two
        // values.
        params.min_depth_y = 19.0;
        params.max_depth_y = 0.0;
        return params;
    }

    QStringList events;
    std::map<QString, std::pair<QString, QString>> topics; // id: title, body
    QList<QLabel *> hints;
    std::optional<std::array<double, 8>> defaultRanges;

private:
    tarvelo::ProjectDocument &document_;
};

// A page over a document with an undo stack.
struct Fixture {
    // The order of the members matters. They are destroyed from the last to the first, so the page
    // goes before the services and the document it refers to, and the document goes before the
    // undo stack it was given a pointer to.
    QUndoStack undo;
    tarvelo::ProjectDocument document;
    FakeSearchServices services{document};
    std::unique_ptr<tarvelo::SearchPage> page;

    Fixture() {
        document.setUndoStack(&undo);
        // The page gets no trial circle box here; the test that needs one builds its own page.
        page = std::make_unique<tarvelo::SearchPage>(document, services, nullptr);
        // Taken last, so that the first step of a test is measured from the state left by building
        // the page and not from an earlier one.
        document.takeSnapshotBaseline();
    }
    // Returns a reference into the live state. Several tests take it once and read later values
    // through it after edits, so they depend on the document changing its settings in place and
    // not swapping in a new object.
    const tarvelo::SearchSettings &search() const { return document.state().analysis.search; }
    const tarvelo::SlipFilters &filters() const { return document.state().analysis.filters; }
    // Shown as the page itself would be, so that visibility reads as on screen.
    bool shown(const QWidget *widget) const { return widget->isVisibleTo(page.get()); }
};

// Sets a number as typed and finished (Enter).
template <typename Spin, typename Value> void typeInto(Spin *spin, Value value) {
    // setValue() sends valueChanged when the number differs, and the signal after it stands for
    // leaving the field. Fields that record when the edit is finished need both; the entry-exit
    // and segment fields record on the change alone, and their tests call setValue() by itself.
    spin->setValue(value);
    Q_EMIT spin->editingFinished();
}

} // namespace

// Each test builds its own Fixture and there is no init or cleanup slot, so the records of one
// test cannot reach the next. The clipboard is the exception, being shared by the whole
// application.
class TestSearchPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void widgetsInOrder();
    void defaultsMatchTheRecords();
    // Qt Test runs a slot named after a test with _data first, then runs the test once for each
    // row it added.
    void methodShowsItsGroup_data();
    void methodShowsItsGroup();
    void entryExitCountsItsCircles_data();
    void entryExitCountsItsCircles();
    void importedSlopewGridTakesOverTheGrid();
    void editsWriteTheRecords();
    void leavingAFieldUnchangedKeepsTheResults();
    void typedIncrementsBeyondTheRangeAreNotTaken();
    void undoAndLoadShowTheRecords();
    void entryExitRangesFollowTheSectionUntilEdited();
    void slipLimitsRefuseAnEmptySpan();
    void blockGridViewEditsTheStoredGrid();
    void blockGridWrittenInCodeRecordsNothing();
    void blockGridHandleMovesTheGrid();
    void searchPolygonTableAndWarnings();
    void annotationsDialogAsksTheSectionEditor();
    void autoOffStartsFromTheAutomaticArea();
    void dragPromotesTheSearchedAreaWithoutAStep();
    void polygonStartsFromTheBoxAndGrowsToTheRight();
    void polygonRowsArePastedAndCopied();
    void gridAreaMenuTurnsTheDirection();
    void gridSearchCommandShowsItsArea();
};

// Walks a second page built over the fixture's document, because the fixture's own page has no
// trial circle box. Both pages report to the same services, which is why the topics are
// overwritten and the hints are doubled.
void TestSearchPage::widgetsInOrder() {
    Fixture f;
    auto *trial = new QGroupBox(QStringLiteral("Trial circle"));
    // Hidden on purpose: the check further down that it is no longer hidden then proves that the
    // page itself showed it.
    trial->hide();
    tarvelo::SearchPage page(f.document, f.services, trial);
    // The entries are compared in order and in number, so a widget that is added, moved or renamed
    // fails here. "end" closes the latest open holder or group. "(hidden)" marks a widget hidden
    // itself, not one inside a hidden holder: gridXcMinSpin carries no mark although gridBoxFields
    // around it does.
    const QStringList expected = {
        "label Method",
        "combo searchMethodCombo \"Grid Search|Entry-Exit Search|Block Search (non-circular)|Specified circle (Xc, "
        "Yc, R)\"",
        "check thoroughCheckBox \"Thorough (slower, more refined)\" (hidden)",
        "holder blockSearchContainer (hidden)",
        "table blockGridView \"Left|Right\"",
        "label blockAxisNote",
        "button drawLeftBlockButton \"Draw left block\"",
        "button drawRightBlockButton \"Draw right block\"",
        "link block-search",
        "end",
        "holder specifiedCircleContainer (hidden)",
        "group \"Trial circle\"",
        "end",
        "end",
        "holder gridSearchContainer",
        "check gridSlopewCheckBox \"SLOPE/W Grid and Radius\n(from the file)\" (hidden)",
        "label gridSlopewNote (hidden)",
        "label Grid increments, X",
        "spin gridXIncSpin",
        "label Grid increments, Y",
        "spin gridYIncSpin",
        "label Radius lines",
        "spin gridRadiiSpin",
        "link grid-search",
        "label subHeading",
        "check gridAutoCheckBox \"Auto-compute grid position/size\"",
        "label gridPolygonInUseNote (hidden)",
        "holder gridBoxFields (hidden)",
        "label Grid Xc min (m)",
        "spin gridXcMinSpin",
        "label Grid Xc max (m)",
        "spin gridXcMaxSpin",
        "label Grid Yc min (m)",
        "spin gridYcMinSpin",
        "label Grid Yc max (m)",
        "spin gridYcMaxSpin",
        "end",
        "link grid-box",
        "check gridPolygonCheckBox \"Use custom polygon shape (non-rectangular)\"",
        "holder gridPolygonContainer (hidden)",
        "table gridPolygonTable \"Xc (m)|Yc (m)\"",
        "label gridPolygonWarning (hidden)",
        "button addGridPolygonPointButton \"Add\"",
        "button deleteGridPolygonPointButton \"Delete\"",
        "link search-polygon",
        "end",
        "end",
        "holder entryExitContainer (hidden)",
        "label Left range from (x, y)",
        "label x",
        "spin entryExitLeftX1",
        "label y",
        "spin entryExitLeftY1",
        "label Left range to (x, y)",
        "label x",
        "spin entryExitLeftX2",
        "label y",
        "spin entryExitLeftY2",
        "label Right range from (x, y)",
        "label x",
        "spin entryExitRightX1",
        "label y",
        "spin entryExitRightY1",
        "label Right range to (x, y)",
        "label x",
        "spin entryExitRightX2",
        "label y",
        "spin entryExitRightY2",
        "label Left range, number of increments",
        "spin entryExitLeftInc",
        "label Right range, number of increments",
        "spin entryExitRightInc",
        "label Radius, number of increments",
        "spin entryExitRadiusInc",
        "end",
        "holder circleSearchContainer",
        "label subHeading",
        "label importedSettingsNote (hidden)",
        "check slipLimitsCheckBox \"Search limit in Left-Right\"",
        "holder slipLimitFields (hidden)",
        "label Left limit X",
        "spin leftLimitSpin",
        "label Right limit X",
        "spin rightLimitSpin",
        "end",
        "link slip-limits",
        "holder massFilterFields",
        "label Min sliding area\n(m\u00b2, 0 = off)",
        "spin minSlidingAreaSpin",
        "label Min depth (m, 0 = off)",
        "spin minDepthSpin",
        "end",
        "link mass-filter",
        "label subHeading",
        "check depthAutoCheckBox \"Auto-compute depth range\"",
        "holder depthFields",
        "label Min depth Y (m)",
        "spin depthMinSpin",
        "label Max depth Y (m)",
        "spin depthMaxSpin",
        "end",
        "label depthSlopewNote (hidden)",
        "link radius-depth",
        "label entryExitCountNote (hidden)",
        "end",
        "label subHeading",
        "check optimizeCheckBox \"Optimize the critical surface (Greco)\"",
        "label Optimization segments",
        "spin optimizeSegmentsSpin",
        "label hint",
    };
    QCOMPARE(pagewalk::lines(&page), expected);
    QCOMPARE(page.title(), QStringLiteral("Critical surface search"));
    // The trial circle moved in and shows with its holder.
    QCOMPARE(trial->parentWidget(), field<QWidget>(page, "specifiedCircleContainer"));
    // Asks for the widget's own flag and not isVisible(), which would be false here in any case:
    // the page is not on screen and the holder is hidden until the specified circle method is
    // chosen.
    QVERIFY(!trial->isHidden());

    // The End angles box and the dialog are built here but placed elsewhere.
    QVERIFY(!page.isAncestorOf(page.endAngleBox()));
    // Because the box is outside the page, the other tests look up endAngleNoteCheckBox under
    // endAngleBox() and not under the page.
    QCOMPARE(pagewalk::lines(page.endAngleBox()),
             (QStringList{"check endAngleNoteCheckBox \"Add a note when an end angle\nexceeds its earth-pressure "
                          "limit\"",
                          "link end-angles"}));
    QCOMPARE(page.annotationsDialog()->windowTitle(), QStringLiteral("Text and arrows"));
    QVERIFY(!page.annotationsDialog()->isVisible());
    QCOMPARE(
        pagewalk::lines(page.annotationsDialog()),
        (QStringList{"group \"Annotations (text / arrows)\"", "label Text Labels",
                     "table textAnnotationTable \"X (m)|Y (m)|Text\"", "button addTextButton \"Add\"",
                     "button placeTextButton \"Place on canvas\"", "button deleteTextButton \"Delete\"", "label Arrows",
                     "table arrowAnnotationTable \"X1 (m)|Y1 (m)|X2 (m)|Y2 (m)\"", "button addArrowButton \"Add\"",
                     "button drawArrowButton \"Draw\"", "button deleteArrowButton \"Delete\"", "link text-arrows",
                     "end", "stretch", "button annotationsCloseButton \"Close\""}));

    // Help topics: titles and the start of their bodies.
    const std::map<QString, QString> titles = {
        {"block-search", "Block search"},
        {"grid-search", "How the grid search chooses the critical circle"},
        {"ground-touch", "A circle that touches the ground"},
        {"grid-box", "The grid box"},
        {"search-polygon", "The search polygon"},
        {"slip-limits", "Slip surface limits"},
        {"mass-filter", "Minimum sliding area and depth"},
        {"radius-depth", "Radius depth (tangent lines)"},
        {"end-angles", "Crest and exit angles"},
        {"text-arrows", "Text and arrows"},
    };
    // Only the listed ids are checked, so a further topic would pass unnoticed, while at() throws
    // for an id that was not recorded. ground-touch has no link among the lines above; its topic
    // has to come in without one.
    for (const auto &[id, title] : titles)
        QCOMPARE(f.services.topics.at(id).first, title);
    QVERIFY(f.services.topics.at("ground-touch").second.contains("test3-vary_slope 05"));
    QVERIFY(f.services.topics.at("radius-depth").second.contains("(GeoStudio calls this \"tangent lines\")"));
    QVERIFY(f.services.topics.at("block-search").second.startsWith("Corners in GeoStudio's order"));
    // The polygon note, the imported-settings note and the closing hint follow the help-text switch.
    QCOMPARE(f.services.hints.size(), 6); // three for the fixture's page, three for this one
    QVERIFY(f.services.hints.contains(field<QLabel>(page, "gridPolygonInUseNote")));
    QVERIFY(f.services.hints.contains(field<QLabel>(page, "importedSettingsNote")));
    // last() is the closing hint of the page built in this test, because that page was built after
    // the fixture's.
    QVERIFY(f.services.hints.last()->text().startsWith("Search ranges are estimated automatically"));
}

// Reads a page nobody has touched. Other tests lean on these starting values, for instance when
// they check what an undo brings back.
void TestSearchPage::defaultsMatchTheRecords() {
    Fixture f;
    tarvelo::SearchPage &page = *f.page;
    QCOMPARE(field<QComboBox>(page, "searchMethodCombo")->currentIndex(), 0);
    QVERIFY(!field<QCheckBox>(page, "thoroughCheckBox")->isChecked());
    QVERIFY(field<QCheckBox>(page, "gridAutoCheckBox")->isChecked());
    QVERIFY(field<QCheckBox>(page, "depthAutoCheckBox")->isChecked());
    // With Auto on the depth fields stay in view and are disabled, whereas the fields of the grid
    // box are hidden.
    QVERIFY(!field<QWidget>(page, "depthFields")->isEnabled());
    QVERIFY(field<QCheckBox>(page.endAngleBox(), "endAngleNoteCheckBox")->isChecked());
    for (QSpinBox *spin : {field<QSpinBox>(page, "gridXIncSpin"), field<QSpinBox>(page, "gridYIncSpin"),
                           field<QSpinBox>(page, "gridRadiiSpin")})
        QCOMPARE(spin->value(), 10);
    // The box fields hold the recorded box even while Auto is on: the services would answer 15 for
    // Xc min, but the field reads -20. The depth fields below do the opposite.
    QCOMPARE(field<tarvelo::PreciseSpinBox>(page, "gridXcMinSpin")->value(), -20.0);
    QCOMPARE(field<tarvelo::PreciseSpinBox>(page, "gridYcMaxSpin")->value(), 45.0);
    // While the depth range is automatic its fields show the section's; the records keep theirs.
    QCOMPARE(field<tarvelo::PreciseSpinBox>(page, "depthMinSpin")->value(), 19.0);
    // Here the services' 19 and 0 are in the fields while the records keep -1 and -20. Showing the
    // automatic range must not write it into the project.
    QCOMPARE(field<tarvelo::PreciseSpinBox>(page, "depthMaxSpin")->value(), 0.0);
    QCOMPARE(f.search().depthMinY, -1.0);
    QCOMPARE(f.search().depthMaxY, -20.0);
    QCOMPARE(field<tarvelo::PreciseSpinBox>(page, "depthMinSpin")->shownDecimals(), 6);
    QCOMPARE(field<QDoubleSpinBox>(page, "minSlidingAreaSpin")->value(), 1.0);
    QCOMPARE(field<QDoubleSpinBox>(page, "minDepthSpin")->value(), 0.1);
    QCOMPARE(field<tarvelo::PreciseSpinBox>(page, "leftLimitSpin")->value(), 0.0);
    QCOMPARE(field<tarvelo::PreciseSpinBox>(page, "rightLimitSpin")->value(), 30.0);
    QCOMPARE(field<QSpinBox>(page, "optimizeSegmentsSpin")->value(), 8);
    QCOMPARE(field<QSpinBox>(page, "entryExitRadiusInc")->maximum(), 100);
    // Zero increments is a valid entry and means a single point, since n increments make n + 1
    // points.
    QCOMPARE(field<QSpinBox>(page, "entryExitLeftInc")->minimum(), 0);
    QCOMPARE(rangeField(page, 0)->shownDecimals(), 4);

    // The block grids: a column per grid, the counts without decimals.
    const QStringList left = {"5", "15", "10", "15", "10", "10", "2", "2", "115", "135", "2"};
    const QStringList right = {"20", "10", "25", "10", "25", "5", "2", "2", "0", "45", "2"};
    // The rows follow the grid's fields: rows 0 to 5 are the x and y of the ul, ll and lr corners,
    // rows 6 and 7 the increments nx and ny, rows 8 and 9 the two angles, and row 10 n_angle_div.
    // The tests below address cells by these numbers.
    for (int c = 0; c < 11; ++c) {
        QCOMPARE(field<QTableView>(page, "blockGridView")->model()->index(c, 0).data().toString(), left[c]);
        QCOMPARE(field<QTableView>(page, "blockGridView")->model()->index(c, 1).data().toString(), right[c]);
    }
    QCOMPARE(field<QTableView>(page, "blockGridView")->model()->headerData(8, Qt::Vertical).toString(),
             QStringLiteral("Angle 1 (deg)"));
    QCOMPARE(field<QTableView>(page, "blockGridView")->model()->headerData(8, Qt::Vertical, Qt::ToolTipRole).toString(),
             QStringLiteral("First projection angle, degrees from +X at the block point"));
    // Building the page recorded nothing.
    QVERIFY(f.services.events.filter("commit").isEmpty());
    // The stack is looked at as well as the event list, since a step could also be pushed straight
    // on the document without going through the services.
    QCOMPARE(f.undo.count(), 0);
}

// Each row gives a method, a slip-surface shape and a mask of nine characters, one for each widget
// of the array in the test. A widget added to that array needs its character at the same position
// in all the rows.
void TestSearchPage::methodShowsItsGroup_data() {
    QTest::addColumn<int>("method");
    QTest::addColumn<int>("shape");
    // Shown: thorough, block, specified circle, grid, entry-exit, circle settings, depth auto,
    // entry-exit count note, slip limits.
    QTest::addColumn<QString>("shown");
    QTest::newRow("grid") << 0 << 0 << "000101101";
    // Read from the left, the ones are at positions 4, 5 and 7: the entry-exit holder, the circle
    // settings and the count note. The automatic depth tick and the slip limits, at 6 and 8, are
    // hidden for this method.
    QTest::newRow("entry-exit") << 1 << 0 << "000011010";
    QTest::newRow("block") << 2 << 0 << "110000000";
    QTest::newRow("specified circle") << 3 << 0 << "001000000";
    QTest::newRow("specified polyline") << 3 << 1 << "000000000";
    // The shape counts for the specified method alone: with a polyline that method shows none of
    // the nine, while the grid search keeps the same mask as with a circle.
    QTest::newRow("grid, polyline shape") << 0 << 1 << "000101101";
}

void TestSearchPage::methodShowsItsGroup() {
    QFETCH(int, method);
    QFETCH(int, shape);
    QFETCH(QString, shown);
    Fixture f;
    tarvelo::SearchPage &page = *f.page;
    // The shape is written to the record without a notification, so the page learns of it through
    // the refreshSlipShapeUi() call below and not by itself.
    f.document.edit().analysis.slipSurface.shape =
        shape == 1 ? tarvelo::SlipSurfaceSettings::Polyline : tarvelo::SlipSurfaceSettings::Circle;
    // For the rows with method 0 this changes nothing, as the box already stands there and sends
    // no signal. Those rows therefore test the refresh alone.
    field<QComboBox>(page, "searchMethodCombo")->setCurrentIndex(method);
    page.refreshSlipShapeUi();

    // The order has to be that of the mask in the data rows. The answers are joined into one
    // string, so a failure shows the state of all nine widgets at once and not just the first
    // wrong one.
    const QWidget *widgets[] = {
        field<QCheckBox>(page, "thoroughCheckBox"),       field<QWidget>(page, "blockSearchContainer"),
        field<QWidget>(page, "specifiedCircleContainer"), field<QWidget>(page, "gridSearchContainer"),
        field<QWidget>(page, "entryExitContainer"),       field<QWidget>(page, "circleSearchContainer"),
        field<QCheckBox>(page, "depthAutoCheckBox"),      field<QLabel>(page, "entryExitCountNote"),
        field<QCheckBox>(page, "slipLimitsCheckBox")};
    QString actual;
    for (const QWidget *widget : widgets)
        actual += f.shown(widget) ? '1' : '0';
    QCOMPARE(actual, shown);
    QVERIFY(f.shown(field<QCheckBox>(page, "optimizeCheckBox")));
    // Entry-exit keeps this heading although it has no depth tick, no depth fields and no help
    // link; its count note stands there instead. So the heading is tied to methods 0 and 1 and the
    // two checks after it to method 0.
    QCOMPARE(f.shown(pagefields::labelWithText(page, "Depth range")), method <= 1);
    QCOMPARE(f.shown(pagefields::helpLink(page, "radius-depth")), method == 0);
    QCOMPARE(f.shown(field<QWidget>(page, "depthFields")), method == 0);
    QCOMPARE(f.search().method, method);
    if (method == 2)
        QVERIFY(field<QCheckBox>(page, "thoroughCheckBox")
                    ->toolTip()
                    .startsWith("Block Search: solve Morgenstern-Price on EVERY"));
    // A method change writes the record and records one step.
    QCOMPARE(f.search().method, method);
    // Method 0 is the starting one, so no change takes place and there is no step to expect. For
    // the others the filtered list must hold exactly one commit.
    if (method != 0)
        QCOMPARE(f.services.events.filter("commit"), QStringList{"commit Edit parameters"});
}

void TestSearchPage::entryExitCountsItsCircles_data() {
    QTest::addColumn<int>("increments");
    QTest::addColumn<QString>("count");
    // Each number of increments n makes n + 1 points or radii: 4, 4 and 4 give 5 x 5 x 5 = 125
    // circles, and 0, 0 and 0 give 1 x 1 x 1 = 1.
    QTest::newRow("defaults") << 4 << "5 x 5 point pairs x 5 radii = 125 circles";
    QTest::newRow("none") << 0 << "1 x 1 point pairs x 1 radii = 1 circles";
}

void TestSearchPage::entryExitCountsItsCircles() {
    QFETCH(int, increments);
    QFETCH(QString, count);
    Fixture f;
    tarvelo::SearchPage &page = *f.page;
    field<QComboBox>(page, "searchMethodCombo")->setCurrentIndex(1);
    // Choosing the method has recorded a step of its own; it is dropped so that the commits
    // counted below come from the increments.
    f.services.events.clear();
    // No editingFinished is sent: these fields record as soon as the value changes, one step for
    // each field.
    for (QSpinBox *spin : {field<QSpinBox>(page, "entryExitLeftInc"), field<QSpinBox>(page, "entryExitRightInc"),
                           field<QSpinBox>(page, "entryExitRadiusInc")})
        spin->setValue(increments);
    QVERIFY2(field<QLabel>(page, "entryExitCountNote")->text().contains(count),
             qPrintable(field<QLabel>(page, "entryExitCountNote")->text()));
    QVERIFY(field<QLabel>(page, "entryExitCountNote")->text().startsWith("Entry-Exit forms SLOPE/W's circles: "));
    QCOMPARE(f.search().entryExit.radiusInc, increments);
    // 4 is already the value of each field, so setting it sends no signal and records nothing. In
    // that row the loop below has nothing to check, and the note is the one written when the
    // method was chosen.
    if (increments != 4)
        QCOMPARE(f.services.events.filter("commit").size(), 3);
    for (const QString &step : f.services.events.filter("commit"))
        QCOMPARE(step, QStringLiteral("commit Edit Entry-Exit Increments"));
    // Another method clears the note.
    field<QComboBox>(page, "searchMethodCombo")->setCurrentIndex(0);
    // The text itself is emptied, not merely hidden.
    QVERIFY(field<QLabel>(page, "entryExitCountNote")->text().isEmpty());
}

// The tick and the imported grid are two separate records, and the takeover needs both. The test
// gives the tick first, then the grid, then takes the tick away again through the widget.
void TestSearchPage::importedSlopewGridTakesOverTheGrid() {
    Fixture f;
    tarvelo::SearchPage &page = *f.page;
    // Without an imported grid the box stays hidden whatever its tick.
    f.document.edit().analysis.search.slopewGridEnabled = true;
    // edit() writes the record; the notification is what makes the page show it.
    f.document.notifyChanged(tarvelo::ProjectDocument::AnalysisSettings);
    QVERIFY(field<QCheckBox>(page, "gridSlopewCheckBox")->isChecked());
    QVERIFY(!f.shown(field<QCheckBox>(page, "gridSlopewCheckBox")));
    QVERIFY(field<QSpinBox>(page, "gridXIncSpin")->isEnabled());
    QVERIFY(!f.shown(field<QLabel>(page, "depthSlopewNote")));

    slope_stability::GridSearchParams::SlopeWGrid grid;
    // Increments again make one more line than their number: 10 and 10 give 11 x 11 centres, 5
    // gives 6 radius lines, and 11 x 11 x 6 = 726 is the count the note has to name.
    grid.x_inc = 10;
    grid.y_inc = 10;
    grid.r_inc = 5;
    f.document.edit().analysis.search.slopewGrid = grid;
    f.document.notifyChanged(tarvelo::ProjectDocument::AnalysisSettings);
    QVERIFY(f.shown(field<QCheckBox>(page, "gridSlopewCheckBox")));
    QVERIFY(f.shown(field<QLabel>(page, "gridSlopewNote")));
    QVERIFY(field<QLabel>(page, "gridSlopewNote")
                ->text()
                .startsWith("11 x 11 centres x 6 radius lines = 726 circles, numbered as SLOPE/W numbers them;"));
    // The list type is spelled out because the elements are pointers to different widget classes,
    // from which the compiler could not work out a common one.
    for (QWidget *off : std::initializer_list<QWidget *>{
             field<QSpinBox>(page, "gridXIncSpin"), field<QSpinBox>(page, "gridYIncSpin"),
             field<QSpinBox>(page, "gridRadiiSpin"), field<QCheckBox>(page, "depthAutoCheckBox"),
             field<QCheckBox>(page, "gridAutoCheckBox"), field<QCheckBox>(page, "gridPolygonCheckBox")})
        QVERIFY(!off->isEnabled());
    // The depth fields are taken away here and not just disabled, and a note stands in their
    // place.
    QVERIFY(!f.shown(field<QWidget>(page, "depthFields")));
    QVERIFY(f.shown(field<QLabel>(page, "depthSlopewNote")));

    // Unticking gives the grid back to this program's settings, as one named step.
    f.services.events.clear();
    field<QCheckBox>(page, "gridSlopewCheckBox")->setChecked(false);
    QVERIFY(!f.search().slopewGridEnabled);
    // The redraw comes before the commit, and no "solver input" is reported for a tick.
    QCOMPARE(f.services.events, (QStringList{"redraw", "commit Toggle SLOPE/W Grid and Radius"}));
    for (QWidget *on : std::initializer_list<QWidget *>{
             field<QSpinBox>(page, "gridXIncSpin"), field<QCheckBox>(page, "depthAutoCheckBox"),
             field<QCheckBox>(page, "gridAutoCheckBox"), field<QCheckBox>(page, "gridPolygonCheckBox")})
        QVERIFY(on->isEnabled());
    QVERIFY(f.shown(field<QWidget>(page, "depthFields")));
    QVERIFY(!f.shown(field<QLabel>(page, "depthSlopewNote")));
    QVERIFY(!f.shown(field<QLabel>(page, "gridSlopewNote")));
    // The box staying in view shows that the imported grid is kept in the project, so it can be
    // ticked again.
    QVERIFY(f.shown(field<QCheckBox>(page, "gridSlopewCheckBox")));
}

// Runs a table of edits, each on a fresh fixture: make the edit through the widget, check the
// record and the exact list of requests, then undo once and check that the whole project and the
// widget are back. A new setting is covered by adding a row.
void TestSearchPage::editsWriteTheRecords() {
    using Page = tarvelo::SearchPage;
    using Search = tarvelo::SearchSettings;
    using Filters = tarvelo::SlipFilters;
    // One edit and what it must cause. The functions take the page or the records as arguments and
    // not the fixture, because each row is run on a fixture made later in the loop.
    struct Case {
        const char *name;
        bool manualBoxAndDepth; // the typed box and depth are saved only while Auto is off
        std::function<void(Page &)> edit;
        // Asked straight after the edit, before the undo.
        std::function<bool(const Search &, const Filters &)> written;
        std::function<bool(Page &)> shownAgain; // after the undo
        // Compared in full and in order, so an extra request fails as well as a missing one.
        QStringList events;
    };
    // What a finished number field asks for. Not all edits fit it: the mass filter expects no
    // redraw, the end-angle note nothing but its commit, and the ticks no "solver input".
    const QStringList typed = {"solver input", "redraw", "commit Edit parameters"};
    // The numbers are compared with ==, which holds because values such as 12.25, -7.5 and 3.0
    // have an exact binary form. Each shownAgain names the starting value, for example 10 for the
    // Y increments that the edit set to 4.
    const std::vector<Case> cases = {
        {"thorough",
         false,
         [](Page &p) { field<QCheckBox>(p, "thoroughCheckBox")->setChecked(true); },
         [](const Search &s, const Filters &) { return s.thorough; },
         [](Page &p) { return !field<QCheckBox>(p, "thoroughCheckBox")->isChecked(); },
         {"redraw", "commit Edit parameters"}},
        {"grid increments", false, [](Page &p) { typeInto(field<QSpinBox>(p, "gridYIncSpin"), 4); },
         [](const Search &s, const Filters &) { return s.gridYInc == 4; },
         [](Page &p) { return field<QSpinBox>(p, "gridYIncSpin")->value() == 10; }, typed},
        {"grid box", true, [](Page &p) { typeInto(field<tarvelo::PreciseSpinBox>(p, "gridYcMinSpin"), 12.25); },
         [](const Search &s, const Filters &) { return s.gridYcMin == 12.25; },
         [](Page &p) { return field<tarvelo::PreciseSpinBox>(p, "gridYcMinSpin")->value() == 15.0; }, typed},
        {"depth", true, [](Page &p) { typeInto(field<tarvelo::PreciseSpinBox>(p, "depthMaxSpin"), -7.5); },
         [](const Search &s, const Filters &) { return s.depthMaxY == -7.5; },
         [](Page &p) { return field<tarvelo::PreciseSpinBox>(p, "depthMaxSpin")->value() == -20.0; }, typed},
        {"mass filter",
         false,
         [](Page &p) { typeInto(field<QDoubleSpinBox>(p, "minSlidingAreaSpin"), 3.0); },
         [](const Search &, const Filters &f) { return f.minSlidingArea == 3.0; },
         [](Page &p) { return field<QDoubleSpinBox>(p, "minSlidingAreaSpin")->value() == 1.0; },
         {"solver input", "commit Edit parameters"}},
        {"grid auto off",
         false,
         [](Page &p) { field<QCheckBox>(p, "gridAutoCheckBox")->setChecked(false); },
         [](const Search &s, const Filters &) { return !s.gridAuto; },
         [](Page &p) {
             // Both the tick and the holder that depends on it are checked, so an undo that set
             // the box back without its follow-up would fail.
             return field<QCheckBox>(p, "gridAutoCheckBox")->isChecked() &&
                    !field<QWidget>(p, "gridBoxFields")->isVisibleTo(&p);
         },
         {"redraw", "commit Manually Set Grid"}},
        {"depth auto off",
         false,
         [](Page &p) { field<QCheckBox>(p, "depthAutoCheckBox")->setChecked(false); },
         [](const Search &s, const Filters &) { return !s.depthAuto; },
         [](Page &p) {
             // The depth fields go back to being disabled, not hidden, so isEnabled() is the thing
             // to ask here.
             return field<QCheckBox>(p, "depthAutoCheckBox")->isChecked() &&
                    !field<QWidget>(p, "depthFields")->isEnabled();
         },
         {"redraw", "commit Manually Set Depth Range"}},
        {"polygon on",
         false,
         [](Page &p) { field<QCheckBox>(p, "gridPolygonCheckBox")->setChecked(true); },
         [](const Search &s, const Filters &) { return s.gridPolygonEnabled; },
         [](Page &p) {
             return !field<QCheckBox>(p, "gridPolygonCheckBox")->isChecked() &&
                    !field<QWidget>(p, "gridPolygonContainer")->isVisibleTo(&p);
         },
         {"redraw", "commit Enable Custom Grid Shape"}},
        {"optimize",
         false,
         [](Page &p) { field<QCheckBox>(p, "optimizeCheckBox")->setChecked(true); },
         [](const Search &s, const Filters &) { return s.optimize; },
         [](Page &p) { return !field<QCheckBox>(p, "optimizeCheckBox")->isChecked(); },
         {"redraw", "commit Toggle Optimization"}},
        {"segments",
         false,
         [](Page &p) { field<QSpinBox>(p, "optimizeSegmentsSpin")->setValue(12); },
         [](const Search &s, const Filters &) { return s.optimizeSegments == 12; },
         [](Page &p) { return field<QSpinBox>(p, "optimizeSegmentsSpin")->value() == 8; },
         {"redraw", "commit Edit Optimization Segments"}},
        {"end-angle note",
         false,
         [](Page &p) { field<QCheckBox>(p.endAngleBox(), "endAngleNoteCheckBox")->setChecked(false); },
         [](const Search &, const Filters &f) { return !f.warnExitAngle; },
         [](Page &p) { return field<QCheckBox>(p.endAngleBox(), "endAngleNoteCheckBox")->isChecked(); },
         {"commit Edit parameters"}},
        {"slip limits",
         false,
         [](Page &p) { field<QCheckBox>(p, "slipLimitsCheckBox")->setChecked(true); },
         [](const Search &, const Filters &f) { return f.limitsEnabled; },
         [](Page &p) {
             return !field<QCheckBox>(p, "slipLimitsCheckBox")->isChecked() &&
                    !field<QWidget>(p, "slipLimitFields")->isVisibleTo(&p);
         },
         {"redraw", "commit Edit Slip Surface Limits"}},
    };
    for (const Case &c : cases) {
        Fixture f;
        if (c.manualBoxAndDepth) {
            // Auto is switched off in the records and not with the boxes, because unticking a box
            // copies the automatic area into the typed fields. This way they keep the recorded 15
            // for Yc min and -20 for the depth, which the rows expect to see after the undo.
            f.document.edit().analysis.search.gridAuto = false;
            f.document.edit().analysis.search.depthAuto = false;
            f.document.notifyChanged(tarvelo::ProjectDocument::AnalysisSettings);
            // Without a new baseline the step of the case would also take in this preparation, and
            // its undo would go back to Auto on instead of to the text saved below.
            f.document.takeSnapshotBaseline();
        }
        // The whole project is compared as text, so an undo that leaves some other setting changed
        // is caught too.
        const std::string before = f.document.projectToJsonString();
        f.services.events.clear();
        c.edit(*f.page);
        QVERIFY2(c.written(f.search(), f.filters()), c.name);
        QCOMPARE(f.services.events, c.events);
        // One undo step, whose undo puts the records and the widgets back.
        QCOMPARE(f.undo.count(), 1);
        f.undo.undo();
        QVERIFY2(f.document.projectToJsonString() == before, c.name);
        QVERIFY2(c.shownAgain(*f.page), c.name);
    }
}

// Emits editingFinished on fields whose numbers have not changed, as Tab does. The page has to
// notice that nothing is new and ask for nothing.
void TestSearchPage::leavingAFieldUnchangedKeepsTheResults() {
    Fixture f;
    tarvelo::SearchPage &page = *f.page;
    // Ticked so that the left limit field is one in use; the events of the tick itself are then
    // cleared away.
    field<QCheckBox>(page, "slipLimitsCheckBox")->setChecked(true);
    f.services.events.clear();
    // Tabbing through the fields draws nothing again (a redraw drops the open case's results).
    const std::vector<QAbstractSpinBox *> fields = {
        field<QSpinBox>(page, "gridXIncSpin"), field<tarvelo::PreciseSpinBox>(page, "gridYcMinSpin"),
        field<tarvelo::PreciseSpinBox>(page, "depthMinSpin"), field<QDoubleSpinBox>(page, "minSlidingAreaSpin"),
        field<tarvelo::PreciseSpinBox>(page, "leftLimitSpin")};
    // Inside this loop the name field means the spin box and hides the lookup function, which is
    // back in force on the lines after it.
    for (QAbstractSpinBox *field : fields)
        Q_EMIT field->editingFinished();
    QVERIFY(f.services.events.isEmpty());
    // A change, then leaving the field twice: one redraw, one step.
    typeInto(field<QSpinBox>(page, "gridXIncSpin"), 5);
    // The second signal comes with the value already recorded and must add neither a redraw nor a
    // step.
    Q_EMIT field<QSpinBox>(page, "gridXIncSpin")->editingFinished();
    QCOMPARE(f.services.events.filter("redraw").size(), 1);
    QCOMPARE(f.services.events.filter("commit").size(), 1);
}

// "100" typed into a field that ends at 50 is not taken as the 10 its first keys made: the field
// keeps its value and says why, and a value in range is then taken and recorded.
void TestSearchPage::typedIncrementsBeyondTheRangeAreNotTaken() {
    Fixture f;
    tarvelo::SearchPage &page = *f.page;
    // 20 and not the default, because the default is 10, the same number the first two keys of
    // "100" make. With 10 in the field a wrongly taken prefix could not be told from a kept value.
    field<QSpinBox>(page, "gridXIncSpin")->setValue(20);
    Q_EMIT field<QSpinBox>(page, "gridXIncSpin")->editingFinished();
    page.show();
    // This test sends real key presses, so unlike most of the others it needs the page on screen.
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    auto *spin = field<QSpinBox>(page, "gridXIncSpin");
    // Counted after 20 has been recorded, so from here on a difference comes from the typing.
    const int steps = f.undo.count();
    spin->setFocus();
    // With the whole text selected the keys replace the 20 and are not added to it.
    spin->selectAll();
    QTest::keyClicks(spin, QStringLiteral("100"));
    QTest::keyClick(spin, Qt::Key_Return);
    QCOMPARE(spin->value(), 20);
    QCOMPARE(f.search().gridXInc, 20);
    QCOMPARE(f.undo.count(), steps);
    const auto *note = page.findChild<QLabel *>(QStringLiteral("typedNumberNote"));
    QVERIFY(note && note->isVisible());
    // The message names the field by its label, the number typed, the bound it broke and the value
    // that is kept, so all four parts have to follow the field concerned.
    QCOMPARE(note->text(),
             QStringLiteral("Grid increments, X: 100 is above the largest value allowed here, 50, so it keeps 20."));

    spin->selectAll();
    QTest::keyClicks(spin, QStringLiteral("45"));
    QTest::keyClick(spin, Qt::Key_Return);
    QCOMPARE(f.search().gridXInc, 45);
    // One step for 45: the 4 that the first key made on the way must not become a step of its own.
    // The note goes away once a number has been accepted.
    QCOMPARE(f.undo.count(), steps + 1);
    QVERIFY(!note->isVisible());

    // Leaving the field with Tab records no step either: not the 10 that "10" made on the way to
    // "100", under a field that shows 45.
    QVERIFY(QTest::qWaitForWindowActive(&page));
    spin->setFocus();
    spin->selectAll();
    QTest::keyClicks(spin, QStringLiteral("100"));
    // Tab takes another way out of the field than Enter, by a loss of focus, which needs an active
    // window. The value stays at 45 and the step count where 45 left it, while the note appears
    // again.
    QTest::keyClick(spin, Qt::Key_Tab);
    QVERIFY(!spin->hasFocus());
    QCOMPARE(spin->value(), 45);
    QCOMPARE(f.search().gridXInc, 45);
    QCOMPARE(f.undo.count(), steps + 1);
    QVERIFY(note->isVisible());
}

void TestSearchPage::undoAndLoadShowTheRecords() {
    Fixture f;
    tarvelo::SearchPage &page = *f.page;
    // A method change is undone with the method's groups.
    field<QComboBox>(page, "searchMethodCombo")->setCurrentIndex(2);
    QVERIFY(f.shown(field<QWidget>(page, "blockSearchContainer")));
    // The undo has to bring back the choice in the box as well as the holders that depend on it,
    // though no one touched the box.
    f.undo.undo();
    QCOMPARE(field<QComboBox>(page, "searchMethodCombo")->currentIndex(), 0);
    QVERIFY(!f.shown(field<QWidget>(page, "blockSearchContainer")));
    QVERIFY(f.shown(field<QWidget>(page, "gridSearchContainer")));

    // A project read from its text shows every setting, and showing it records nothing.
    tarvelo::ProjectDocument source;
    // The settings are chosen to differ from the defaults, for instance 7 increments against 10
    // and 11 segments against 8. A widget that the load forgot would still show its old value and
    // fail.
    tarvelo::AnalysisSettings &a = source.edit().analysis;
    a.search.method = 1;
    a.search.thorough = true;
    a.search.gridXInc = 7;
    a.search.gridAuto = false;
    a.search.gridXcMax = 33.5;
    a.search.depthAuto = false;
    a.search.depthMinY = 4.25;
    a.search.gridPolygonEnabled = true;
    a.search.gridPolygonPoints = {{1, 2}, {3, 4}, {5, 6.5}};
    a.search.entryExit.rangesSet = true;
    a.search.entryExit.ranges = {1, 2, 3, 4, 5, 6, 7, 8};
    a.search.entryExit.leftInc = 6;
    a.search.blockRight.angle2 = 60;
    a.search.optimize = true;
    a.search.optimizeSegments = 11;
    a.filters.limitsEnabled = true;
    a.filters.limitLeft = 2;
    a.filters.limitRight = 40;
    a.filters.minSlidingDepth = 0.5;
    a.filters.warnExitAngle = false;
    a.slipSurface.axisX = 21;
    // The method change undone above still counts, since QUndoStack::count() includes undone
    // commands. An equal count after the load shows that the load neither pushed a step nor
    // emptied the stack.
    const int stepsBefore = f.undo.count();
    f.services.events.clear();
    // The project goes through its text form, so this covers the writing and reading of the
    // settings as well as the showing.
    f.document.loadProjectFromJsonString(source.projectToJsonString());

    QCOMPARE(field<QComboBox>(page, "searchMethodCombo")->currentIndex(), 1);
    QVERIFY(f.shown(field<QWidget>(page, "entryExitContainer")));
    QVERIFY(field<QCheckBox>(page, "thoroughCheckBox")->isChecked());
    QCOMPARE(field<QSpinBox>(page, "gridXIncSpin")->value(), 7);
    QVERIFY(!field<QCheckBox>(page, "gridAutoCheckBox")->isChecked());
    QCOMPARE(field<tarvelo::PreciseSpinBox>(page, "gridXcMaxSpin")->value(), 33.5);
    QVERIFY(!field<QCheckBox>(page, "depthAutoCheckBox")->isChecked());
    QVERIFY(field<QWidget>(page, "depthFields")->isEnabled());
    // With Auto off the field shows the recorded 4.25 and not the 19 that the services would give.
    QCOMPARE(field<tarvelo::PreciseSpinBox>(page, "depthMinSpin")->value(), 4.25);
    QVERIFY(field<QCheckBox>(page, "gridPolygonCheckBox")->isChecked());
    QCOMPARE(field<QTableWidget>(page, "gridPolygonTable")->rowCount(), 3);
    // The polygon table shows three decimals, whereas the block grid shows a number as short as it
    // can: 60 and not 60.000.
    QCOMPARE(field<QTableWidget>(page, "gridPolygonTable")->item(2, 1)->text(), QStringLiteral("6.500"));
    for (int k = 0; k < 8; ++k)
        QCOMPARE(rangeField(page, std::size_t(k))->value(), double(k + 1));
    QCOMPARE(field<QSpinBox>(page, "entryExitLeftInc")->value(), 6);
    QCOMPARE(field<QTableView>(page, "blockGridView")->model()->index(9, 1).data().toString(), QStringLiteral("60"));
    QVERIFY(field<QCheckBox>(page, "optimizeCheckBox")->isChecked());
    QCOMPARE(field<QSpinBox>(page, "optimizeSegmentsSpin")->value(), 11);
    QVERIFY(field<QCheckBox>(page, "slipLimitsCheckBox")->isChecked());
    QCOMPARE(field<tarvelo::PreciseSpinBox>(page, "rightLimitSpin")->value(), 40.0);
    QCOMPARE(field<QDoubleSpinBox>(page, "minDepthSpin")->value(), 0.5);
    QVERIFY(!field<QCheckBox>(page.endAngleBox(), "endAngleNoteCheckBox")->isChecked());
    QVERIFY(f.services.events.filter("commit").isEmpty());
    // Filling the widgets sends their change signals. If those were taken for edits, opening a
    // project would alter it and leave steps to undo.
    QCOMPARE(f.undo.count(), stepsBefore);
}

// The eight fields have two sources: the section while rangesSet is false, and the record from the
// first edit on. The test goes from no ranges, to the section's, to changed ones, and then to
// typed ones that the section must leave alone.
void TestSearchPage::entryExitRangesFollowTheSectionUntilEdited() {
    Fixture f;
    tarvelo::SearchPage &page = *f.page;
    const auto fields = [&page] {
        std::array<double, 8> values{};
        for (std::size_t k = 0; k < 8; ++k)
            values[k] = rangeField(page, k)->value();
        return values;
    };
    // Nothing to show while the section's ranges cannot be had.
    field<QComboBox>(page, "searchMethodCombo")->setCurrentIndex(1);
    // A value-initialized array is all zeros, which is what the fields hold when the services give
    // no ranges.
    QCOMPARE(fields(), (std::array<double, 8>{}));

    f.services.defaultRanges = std::array<double, 8>{0, 10, 35, 8, 65, 2, 100, 1};
    // The method is switched away and back because setting the same index again sends no signal,
    // and the page would not ask for the ranges anew.
    field<QComboBox>(page, "searchMethodCombo")->setCurrentIndex(0);
    f.services.events.clear();
    field<QComboBox>(page, "searchMethodCombo")->setCurrentIndex(1);
    QCOMPARE(fields(), *f.services.defaultRanges);
    // Shown, not taken: the search still works them out from the section, and no step records them.
    QVERIFY(!f.search().entryExit.rangesSet);
    // The filter looks for steps about the ranges alone; the change of method does record a step,
    // under another name.
    QCOMPARE(f.services.events.filter("Ranges").size(), 0);

    // A changed section moves them.
    f.services.defaultRanges = std::array<double, 8>{0, 11, 40, 9, 70, 3, 110, 2};
    // Here the notification is enough, with no change of method: a changed section makes the page
    // ask again.
    f.document.notifyChanged(tarvelo::ProjectDocument::Section);
    QCOMPARE(fields(), *f.services.defaultRanges);

    // One typed number makes all eight the user's.
    f.services.events.clear();
    // Field 3 is the left range's second Y. The other seven are stored as they stood in the
    // fields, so the record becomes 0, 11, 40, 9.5, 70, 3, 110, 2. From then on the search no
    // longer works them out from the section.
    rangeField(page, 3)->setValue(9.5);
    QVERIFY(f.search().entryExit.rangesSet);
    const std::array<double, 8> typed{0, 11, 40, 9.5, 70, 3, 110, 2};
    QCOMPARE(f.search().entryExit.ranges, typed);
    QCOMPARE(f.services.events, (QStringList{"redraw", "commit Edit Entry-Exit Ranges"}));
    // All zeros are offered, so if the page still followed the section the fields would be wiped.
    // Both triggers from before are tried: the notification and the method switched away and back.
    f.services.defaultRanges = std::array<double, 8>{};
    f.document.notifyChanged(tarvelo::ProjectDocument::Section);
    field<QComboBox>(page, "searchMethodCombo")->setCurrentIndex(0);
    field<QComboBox>(page, "searchMethodCombo")->setCurrentIndex(1);
    QCOMPARE(fields(), typed);
}

void TestSearchPage::slipLimitsRefuseAnEmptySpan() {
    Fixture f;
    tarvelo::SearchPage &page = *f.page;
    field<QCheckBox>(page, "slipLimitsCheckBox")->setChecked(true);
    f.services.events.clear();
    // The right limit starts at 30, so 30 on the left makes an empty span, not a reversed one:
    // equal limits are refused too. The number is still recorded and gets its step; what the user
    // gets is the warning.
    typeInto(field<tarvelo::PreciseSpinBox>(page, "leftLimitSpin"), 30.0);
    QCOMPARE(f.filters().limitLeft, 30.0);
    QCOMPARE(f.services.events, (QStringList{"solver input",
                                             "status Slip surface limits: the left limit must be less "
                                             "than the right one. Limits ignored until that's fixed.",
                                             "redraw", "commit Edit Slip Surface Limits"}));
    f.services.events.clear();
    // With 10 to 30 the span is valid again, so the edit must pass without a message.
    typeInto(field<tarvelo::PreciseSpinBox>(page, "leftLimitSpin"), 10.0);
    QVERIFY(f.services.events.filter("status").isEmpty());
}

// Writes to the view's model directly, as an editor would when it closes. The return value says
// whether the text was accepted; refused text stays in the cell while the record keeps its number.
void TestSearchPage::blockGridViewEditsTheStoredGrid() {
    Fixture f;
    tarvelo::SearchPage &page = *f.page;
    QAbstractItemModel *grids = field<QTableView>(page, "blockGridView")->model();
    // The column picks the grid, 0 for the left and 1 for the right, and the row picks the value.
    const auto type = [grids](int row, int column, const QString &text) {
        return grids->setData(grids->index(row, column), text);
    };
    const auto shown = [grids](int row, int column) { return grids->index(row, column).data().toString(); };
    f.services.events.clear();

    // The same number written another way changes nothing.
    QVERIFY(type(0, 0, QStringLiteral("5.0")));
    // Accepted, but the cell goes back to the short form and neither a redraw nor a step is asked
    // for, because the number is the same.
    QCOMPARE(shown(0, 0), QStringLiteral("5"));
    QVERIFY(f.services.events.isEmpty());

    // A number goes to the record, as one step.
    QVERIFY(type(1, 1, QStringLiteral("12.5")));
    QCOMPARE(shown(1, 1), QStringLiteral("12.5"));
    // Row 1 in column 1 is ul_y of the right grid.
    QCOMPARE(f.search().blockRight.ul_y, 12.5);
    QCOMPARE(f.services.events, (QStringList{"redraw", "commit Edit Block Search Grid"}));

    // A count is taken as typed: 2.5 increments are not 3, nor -1 none; refused, kept in the cell.
    const QString notACount = QStringLiteral("status X inc, Y inc and Ang div must be whole numbers, 0 or more.");
    f.services.events.clear();
    // Rows 6, 7 and 10 are counts and must be whole numbers from 0 up. Rounding 2.5 would record a
    // count nobody typed, so the cell and the record are left to differ until the entry is put
    // right.
    QVERIFY(!type(6, 0, QStringLiteral("2.5")));
    QCOMPARE(f.search().blockLeft.nx, 2);
    QCOMPARE(shown(6, 0), QStringLiteral("2.5"));
    QVERIFY(!type(10, 0, QStringLiteral("-1")));
    QCOMPARE(f.search().blockLeft.n_angle_div, 2);
    QCOMPARE(f.services.events, (QStringList{notACount, notACount}));
    // Blanks around a number are allowed: " 4 " is recorded as 4.
    QVERIFY(type(7, 0, QStringLiteral(" 4 ")));
    QCOMPARE(f.search().blockLeft.ny, 4);

    // Text that is no number: refused, kept in the cell, nothing recorded.
    f.services.events.clear();
    const int steps = f.undo.count();
    // Row 8 is an angle, where decimals are fine, so text gets the more general message and not
    // the one about whole numbers.
    QVERIFY(!type(8, 1, QStringLiteral("abc")));
    QCOMPARE(shown(8, 1), QStringLiteral("abc"));
    QCOMPARE(f.search().blockRight.angle1, 0.0);
    QCOMPARE(f.services.events, (QStringList{"status Block grid values must be numbers."}));
    QCOMPARE(f.undo.count(), steps);

    // Undo brings the grid back into the view, the refused text with it gone.
    f.undo.undo();
    f.undo.undo();
    // Two entries had made steps, 12.5 in row 1 and 4 in row 7, so two undos reach the start. The
    // refused texts had no step of their own; "abc" is gone because the view is filled from the
    // records again.
    QCOMPARE(shown(1, 1), QStringLiteral("10"));
    QCOMPARE(shown(8, 1), QStringLiteral("0"));
}

// For code that has changed the grids itself: the records are written without a notification, and
// showBlockGridRecords() then refills the view. Filling it must not be taken for an edit.
void TestSearchPage::blockGridWrittenInCodeRecordsNothing() {
    Fixture f;
    tarvelo::SearchPage &page = *f.page;
    f.services.events.clear();
    tarvelo::AnalysisSettings &analysis = f.document.edit().analysis;
    // The eleven values are in the order of the view's rows, so the seventh, 2, is the one to
    // appear in row 6.
    analysis.search.blockLeft = {1, 2, 3, 4, 5, 6, 2, 1, 100, 120, 3};
    analysis.search.blockRight.ul_x = 7;
    analysis.slipSurface.axisX = -3;
    analysis.slipSurface.axisY = 44;
    page.showBlockGridRecords();
    QCOMPARE(field<QTableView>(page, "blockGridView")->model()->index(6, 0).data().toString(), QStringLiteral("2"));
    QCOMPARE(field<QTableView>(page, "blockGridView")->model()->index(0, 1).data().toString(), QStringLiteral("7"));
    QVERIFY(f.services.events.isEmpty());
    // The view is as tall as its rows: it never scrolls.
    QVERIFY(field<QTableView>(page, "blockGridView")->minimumHeight() >
            11 * field<QTableView>(page, "blockGridView")->rowHeight(0));
}

// The arguments are the grid (0 left, 1 right), the corner and its new place. Corner 1 carries the
// whole grid with it, while corner 2 moves alone.
void TestSearchPage::blockGridHandleMovesTheGrid() {
    Fixture f;
    tarvelo::SearchPage &page = *f.page;
    f.services.events.clear();
    // The left grid's lower-left corner (10, 15) carries the grid by (1, -3).
    page.moveBlockGridHandle(0, 1, 11, 12);
    const slope_stability::BlockGrid &g = f.search().blockLeft;
    // The shift is (11 - 10, 12 - 15) = (1, -3). Applied to the others, ul goes from (5, 15) to
    // (6, 12) and lr from (10, 10) to (11, 7), so the shape of the grid is kept.
    QCOMPARE(std::make_tuple(g.ul_x, g.ul_y, g.ll_x, g.ll_y, g.lr_x, g.lr_y),
             std::make_tuple(6.0, 12.0, 11.0, 12.0, 11.0, 7.0));
    // The right grid's lower-right corner alone.
    page.moveBlockGridHandle(1, 2, -4.5, 7);
    QCOMPARE(f.search().blockRight.lr_x, -4.5);
    QCOMPARE(f.search().blockRight.ul_x, 20.0);
    QCOMPARE(field<QTableView>(page, "blockGridView")->model()->index(4, 1).data().toString(), QStringLiteral("-4.5"));
    QCOMPARE(field<QTableView>(page, "blockGridView")->model()->index(1, 0).data().toString(), QStringLiteral("12"));
    // The drag records its step when it ends.
    QVERIFY(f.services.events.isEmpty());
}

void TestSearchPage::searchPolygonTableAndWarnings() {
    Fixture f;
    tarvelo::SearchPage &page = *f.page;
    f.document.edit().analysis.search.gridPolygonPoints = {{0, 0}, {2, 0}, {2, 2}, {0, 2}, {1, 3}};
    f.document.notifyChanged(tarvelo::ProjectDocument::AnalysisSettings);
    // The polygon already has points, so ticking the box keeps the five and does not put in the
    // corners of the box.
    field<QCheckBox>(page, "gridPolygonCheckBox")->setChecked(true);
    QVERIFY(!f.shown(field<QLabel>(page, "gridPolygonWarning")));
    QCOMPARE(field<QLabel>(page, "gridPolygonInUseNote")->text(), QStringLiteral("(the custom polygon is in use)"));
    QVERIFY(!field<QCheckBox>(page, "gridAutoCheckBox")->isEnabled());

    // Rows 1 and 3 of five go (from the highest down).
    QTableWidget *table = field<QTableWidget>(page, "gridPolygonTable");
    table->selectRow(1);
    // Added to the selection, because another selectRow() would replace row 1 instead of joining
    // it.
    table->selectionModel()->select(table->model()->index(3, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    f.services.events.clear();
    field<QPushButton>(page, "deleteGridPolygonPointButton")->click();
    // This reference is read again after later edits, so the checks below see the current points.
    const std::vector<tarvelo::XYPoint> &points = f.search().gridPolygonPoints;
    QCOMPARE(points.size(), std::size_t(3));
    // Left over are (0, 0), (2, 2) and (1, 3). Had row 1 gone first, the old row 3 would have
    // moved up to 2, and deleting row 3 would have taken (1, 3) instead of (0, 2).
    QCOMPARE(points[1].x, 2.0);
    QCOMPARE(points[1].y, 2.0);
    QCOMPARE(points[2].y, 3.0);
    QCOMPARE(f.services.events, (QStringList{"redraw", "commit Delete Grid Shape Point"}));
    QVERIFY(!f.shown(field<QLabel>(page, "gridPolygonWarning"))); // exactly 3: no warning

    // A typed number moves the point; text that is none is refused and the old value comes back.
    f.services.events.clear();
    // Setting the text of an item sends the table's change signal, just as a finished edit does.
    // Column 1 is the Y of the point.
    table->item(0, 1)->setText(QStringLiteral("-1.5"));
    QCOMPARE(points[0].y, -1.5);
    QCOMPARE(f.services.events, (QStringList{"redraw", "commit Edit Grid Shape Point", "status cleared"}));
    f.services.events.clear();
    table->item(0, 0)->setText(QStringLiteral("abc"));
    // Unlike the block grid, this table does not keep refused text. Putting the old value back is
    // itself a change of the item, and the event list shows that it is not handled as another
    // edit.
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("0.000"));
    QCOMPARE(f.services.events, (QStringList{"status Grid shape point values must be numbers."}));

    // Two points, ticked: the warning names them, the rectangle is searched.
    table->selectRow(2);
    field<QPushButton>(page, "deleteGridPolygonPointButton")->click();
    QVERIFY(f.shown(field<QLabel>(page, "gridPolygonWarning")));
    // Three points are the fewest that enclose an area. The tick stays on with two, so both the
    // warning and the note have to say that the rectangle is searched.
    QCOMPARE(field<QLabel>(page, "gridPolygonWarning")->text(),
             QStringLiteral("The search polygon needs at least 3 points; with 2 the rectangle is searched instead."));
    QCOMPARE(field<QLabel>(page, "gridPolygonInUseNote")->text(),
             QStringLiteral("(the polygon has fewer than 3 points; the rectangle below is searched)"));
    // Auto applies to the rectangle, so it is available again as soon as the rectangle is what
    // gets searched.
    QVERIFY(field<QCheckBox>(page, "gridAutoCheckBox")->isEnabled());
    // Unticked: no warning, no note, and the points are kept.
    field<QCheckBox>(page, "gridPolygonCheckBox")->setChecked(false);
    QVERIFY(!f.shown(field<QLabel>(page, "gridPolygonWarning")));
    QVERIFY(!f.shown(field<QLabel>(page, "gridPolygonInUseNote")));
    QCOMPARE(points.size(), std::size_t(2));
}

// The dialog does not edit the annotations itself: each button passes its request to the services,
// and the page records nothing for it.
void TestSearchPage::annotationsDialogAsksTheSectionEditor() {
    Fixture f;
    f.services.events.clear();
    const char *const buttons[] = {"addTextButton",  "placeTextButton", "deleteTextButton",
                                   "addArrowButton", "drawArrowButton", "deleteArrowButton"};
    for (const char *name : buttons) {
        auto *button = f.page->annotationsDialog()->findChild<QPushButton *>(QString::fromLatin1(name));
        // click() does nothing on a disabled button, so each one is enabled first, whatever state
        // the page gave it.
        button->setEnabled(true);
        button->click();
    }
    QCOMPARE(f.services.events,
             (QStringList{"add text", "place text", "delete text", "add arrow", "place arrow", "delete arrow"}));
}

void TestSearchPage::autoOffStartsFromTheAutomaticArea() {
    Fixture f;
    tarvelo::SearchPage &page = *f.page;
    // Unticked, the typed box and depth range start where the automatic ones were.
    f.services.events.clear();
    field<QCheckBox>(page, "gridAutoCheckBox")->setChecked(false);
    QCOMPARE(f.services.events, (QStringList{"redraw", "commit Manually Set Grid"}));
    const tarvelo::SearchSettings &s = f.search();
    // Yc min is 25 and not 19.5, so unticking takes the default pass and not the one lengthened
    // down to the section.
    QCOMPARE((std::array<double, 4>{s.gridXcMin, s.gridXcMax, s.gridYcMin, s.gridYcMax}),
             (std::array<double, 4>{15.0, 95.0, 25.0, 52.5}));
    QCOMPARE(field<tarvelo::PreciseSpinBox>(page, "gridXcMaxSpin")->value(), 95.0);
    QCOMPARE(field<tarvelo::PreciseSpinBox>(page, "gridYcMinSpin")->value(), 25.0);
    QVERIFY(f.shown(field<QWidget>(page, "gridBoxFields")));

    field<QCheckBox>(page, "depthAutoCheckBox")->setChecked(false);
    // The typed range had been -1 to -20; s refers to the live settings, so it shows the new
    // numbers without being fetched again.
    QCOMPARE(s.depthMinY, 19.0);
    QCOMPARE(s.depthMaxY, 0.0);
    QVERIFY(field<QWidget>(page, "depthFields")->isEnabled());
    QCOMPARE(f.undo.count(), 2);
    QCOMPARE(f.undo.text(1), QStringLiteral("Manually Set Depth Range"));

    // Ticked again: the records are searched automatically; the typed values wait.
    field<QCheckBox>(page, "gridAutoCheckBox")->setChecked(true);
    QVERIFY(s.gridAuto);
    // Ticking Auto changes which area is searched and leaves the typed box alone, so 95 is still
    // there the next time it is unticked.
    QCOMPARE(s.gridXcMax, 95.0);
    QCOMPARE(f.undo.text(2), QStringLiteral("Auto-Compute Grid"));
}

// Dragging the area while Auto is on has to turn it into a typed one first. That happens without a
// redraw or a step, which the whole drag would otherwise get more than once.
void TestSearchPage::dragPromotesTheSearchedAreaWithoutAStep() {
    Fixture f;
    tarvelo::SearchPage &page = *f.page;
    f.services.events.clear();
    page.promoteGridToManualIfNeeded();
    page.promoteDepthToManualIfNeeded();
    // The box as searched (lengthened down to the section), Auto off without its own handler.
    const tarvelo::SearchSettings &s = f.search();
    QVERIFY(!s.gridAuto && !s.depthAuto);
    // 19.5 is from the extended pass. If the handler of the tick had run, 25 would stand here and
    // a commit would be among the events.
    QCOMPARE(s.gridYcMin, 19.5);
    QCOMPARE(field<tarvelo::PreciseSpinBox>(page, "gridYcMinSpin")->value(), 19.5);
    QVERIFY(!field<QCheckBox>(page, "gridAutoCheckBox")->isChecked());
    QVERIFY(f.shown(field<QWidget>(page, "gridBoxFields")));
    QVERIFY(!field<QCheckBox>(page, "depthAutoCheckBox")->isChecked());
    QVERIFY(field<QWidget>(page, "depthFields")->isEnabled());
    QCOMPARE(s.depthMinY, 19.0);
    QVERIFY(f.services.events.isEmpty());
    QCOMPARE(f.undo.count(), 0);

    // Once typed, a further drag starts from the typed box.
    f.document.edit().analysis.search.gridYcMin = 30.0;
    // Auto is already off, so the call must leave the box alone. Copying the automatic area again
    // would undo what the user had dragged or typed.
    page.promoteGridToManualIfNeeded();
    QCOMPARE(s.gridYcMin, 30.0);
}

void TestSearchPage::polygonStartsFromTheBoxAndGrowsToTheRight() {
    Fixture f;
    tarvelo::SearchPage &page = *f.page;
    // Turns the points into pairs so that whole lists can be compared at once; it reads the
    // records afresh on each call.
    const auto points = [&f] {
        std::vector<std::pair<double, double>> out;
        for (const tarvelo::XYPoint &p : f.search().gridPolygonPoints)
            out.emplace_back(p.x, p.y);
        return out;
    };
    using Points = std::vector<std::pair<double, double>>;

    // Adding to an empty polygon: the box's lower-left corner, then 2 m to the right each time.
    field<QPushButton>(page, "addGridPolygonPointButton")->click();
    field<QPushButton>(page, "addGridPolygonPointButton")->click();
    // The first point is the lower-left corner of the automatic box, (15, 25). The second takes
    // the last point and adds 2 to its X, so 15 + 2 = 17 at the same Y.
    QCOMPARE(points(), (Points{{15, 25}, {17, 25}}));
    QCOMPARE(field<QTableWidget>(page, "gridPolygonTable")->item(1, 0)->text(), QStringLiteral("17.000"));
    QCOMPARE(f.undo.text(1), QStringLiteral("Add Grid Shape Point"));

    // Ticked with points: they are kept. Ticked with none: the box's four corners.
    field<QCheckBox>(page, "gridPolygonCheckBox")->setChecked(true);
    QCOMPARE(points().size(), std::size_t(2));
    // A second fixture, because the first one now has points and ticking would keep them.
    Fixture empty;
    field<QCheckBox>(*empty.page, "gridPolygonCheckBox")->setChecked(true);
    QCOMPARE(field<QTableWidget>(*empty.page, "gridPolygonTable")->rowCount(), 4);
    std::vector<std::pair<double, double>> corners;
    for (const tarvelo::XYPoint &p : empty.search().gridPolygonPoints)
        corners.emplace_back(p.x, p.y);
    // The corners go round the box from the lower left: right, up, then left. In any other order
    // the sides could cross.
    QCOMPARE(corners, (Points{{15, 25}, {95, 25}, {95, 52.5}, {15, 52.5}}));
    // The tick and the four points make one step, so a single undo takes both back.
    QCOMPARE(empty.undo.count(), 1);
    // Unticked and ticked again: the points stay as they were.
    field<QCheckBox>(*empty.page, "gridPolygonCheckBox")->setChecked(false);
    // One corner is removed so that a refill would be noticed: the polygon would be back at four
    // points instead of staying at three.
    empty.document.edit().analysis.search.gridPolygonPoints.pop_back();
    field<QCheckBox>(*empty.page, "gridPolygonCheckBox")->setChecked(true);
    QCOMPARE(empty.search().gridPolygonPoints.size(), std::size_t(3));
}

// Joins the page to the shared coordinate tables: the page registers its polygon table, and those
// tables do the pasting and copying. Commits are passed to the fake services, so pasting makes
// real undo steps.
void TestSearchPage::polygonRowsArePastedAndCopied() {
    Fixture f;
    tarvelo::CoordinateTables tables(
        nullptr,
        [&f](const QString &stepName) { f.services.commitEdit(tarvelo::ProjectDocument::AnalysisSettings, stepName); },
        [&f](tarvelo::StatusKind, const QString &text) { f.services.events << QStringLiteral("status ") + text; });
    f.page->registerXYTables(tables);
    const tarvelo::CoordinateTables::XYTable *entry =
        tables.xyTableFor(field<QTableWidget>(*f.page, "gridPolygonTable"));
    QVERIFY(entry);
    QCOMPARE(entry->title, QStringLiteral("Search polygon"));

    // A line that is not two numbers is named and left out; the rest keep their pasted order.
    QApplication::clipboard()->setText(QStringLiteral("5\t0\nfive, nought\n1;0\n3 4\n"));
    QString summary;
    // Set up before the paste, because the paste opens a modal dialog and does not return until it
    // is closed. The timer fires inside the dialog's own event loop, answers it, and fills summary
    // for the checks that follow.
    QTimer::singleShot(0, this, [&summary] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        summary = dialog->findChild<QLabel *>(QStringLiteral("pasteSummary"))->text();
        auto *replace = dialog->findChild<QRadioButton *>(QStringLiteral("replace"));
        QVERIFY(replace->isEnabled());
        replace->setChecked(true);
        dialog->accept();
    });
    // There has to be a point already, so that replacing can be told from adding: (9, 9) must be
    // gone afterwards.
    f.document.edit().analysis.search.gridPolygonPoints = {{9, 9}};
    tables.pasteIntoTable(*entry);
    QVERIFY2(summary.contains(QStringLiteral("1 line(s) could not be read")), qPrintable(summary));
    QVERIFY(summary.contains(QStringLiteral("five, nought")));
    const std::vector<tarvelo::XYPoint> &points = f.search().gridPolygonPoints;
    QCOMPARE(points.size(), std::size_t(3));
    // The points are (5, 0), (1, 0), (3, 4) as pasted. They are not sorted by X, since the order
    // of the corners is the shape of a polygon.
    QCOMPARE(points[0].x, 5.0);
    QCOMPARE(points[1].x, 1.0);
    QCOMPARE(points[2].y, 4.0);
    QCOMPARE(field<QTableWidget>(*f.page, "gridPolygonTable")->rowCount(), 3);
    QCOMPARE(f.undo.text(f.undo.count() - 1), QStringLiteral("Paste Coordinates"));

    tables.copyTableRows(*entry);
    // The copy starts with the column titles and uses tabs. The numbers are in their short form, 5
    // and not the 5.000 of the table, so they are not cut to its three decimals.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Xc (m)\tYc (m)\n5\t0\n1\t0\n3\t4\n"));
}

// Checks the menu first as it is built, then as it is used on the section. The tick follows the
// record's direction, and choosing an entry passes a request to the services.
void TestSearchPage::gridAreaMenuTurnsTheDirection() {
    Fixture f;
    // The record's direction is the one ticked.
    f.document.edit().analysis.reversed = true;
    // The caller owns the menu it gets, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(f.page->buildGridAreaMenu());
    QVERIFY(menu);
    QStringList texts;
    // Each entry becomes one string, with "-" for a separator and " *" after a ticked one, so
    // order, texts and ticks are compared in one go.
    for (const QAction *action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-")
                                        : action->text() + (action->isChecked() ? QStringLiteral(" *") : QString()));
    QCOMPARE(texts, (QStringList{"Analysis direction", "-", "Left -> right (crest on the left)",
                                 "Right -> left (crest on the right) *"}));
    // The first entry is a heading and cannot be chosen.
    QVERIFY(!menu->actions().first()->isEnabled());
    QVERIFY(menu->actions()[2]->actionGroup()->isExclusive());
    f.document.edit().analysis.reversed = false;
    // The tick is set when the menu is built, so a changed direction needs a new menu.
    menu.reset(f.page->buildGridAreaMenu());
    QVERIFY(menu->actions()[2]->isChecked() && !menu->actions()[3]->isChecked());

    // Chosen on the section: the other direction is asked for, the one in force is not.
    const auto choose = [&f](int entry) {
        // The popup runs its own event loop and blocks the call below until it closes, so the
        // choice has to be waiting in a timer beforehand. The action is made current and Enter
        // then triggers it.
        QTimer::singleShot(0, [entry] {
            auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            QVERIFY(popup);
            popup->setActiveAction(popup->actions()[entry]);
            QTest::keyClick(popup, Qt::Key_Return);
        });
        f.page->onGridAreaContextMenuRequested(QPoint(10, 10));
    };
    f.services.events.clear();
    choose(2);
    // The record was set to left to right above, so entry 2 is the direction already in force and
    // nothing is asked for.
    QVERIFY(f.services.events.isEmpty());
    choose(3);
    QCOMPARE(f.services.events, QStringList{"direction right to left"});
}

// The command sets the method, makes the search area visible and brings up the step it belongs to,
// all as one undo step.
void TestSearchPage::gridSearchCommandShowsItsArea() {
    Fixture f;
    tarvelo::SearchPage &page = *f.page;
    // Starts from another method, so that the command has something to change and its undo
    // something to bring back.
    field<QComboBox>(page, "searchMethodCombo")->setCurrentIndex(tarvelo::SearchPage::EntryExitSearch);
    f.document.edit().view.searchAreaShown = false;
    // Hiding the area is preparation. With a new baseline it is not counted into the step of the
    // command.
    f.document.takeSnapshotBaseline();
    const int steps = f.undo.count();
    f.services.events.clear();
    page.onGridSearchAsked();
    // The position in the box is also the number stored in the record, so the entries of the box
    // must keep the order of both enums.
    QCOMPARE(field<QComboBox>(page, "searchMethodCombo")->currentIndex(), int(tarvelo::SearchPage::GridSearch));
    QCOMPARE(f.search().method, int(tarvelo::SearchSettings::GridSearch));
    QVERIFY(f.shown(field<QWidget>(page, "gridSearchContainer")));
    QVERIFY(f.document.state().view.searchAreaShown);
    // The results are kept, as showing the area changes none of the inputs behind them. There is
    // one commit, under the name of the command: the change of method does not add its usual "Edit
    // parameters".
    QCOMPARE(f.services.events, (QStringList{"redraw keeping results", "commit Grid Search", "slip surface step",
                                             "status Grid search: its area is drawn once the section has points."}));
    // One step for the whole command, whose undo brings the other method back.
    QCOMPARE(f.undo.count(), steps + 1);
    f.undo.undo();
    QCOMPARE(field<QComboBox>(page, "searchMethodCombo")->currentIndex(), int(tarvelo::SearchPage::EntryExitSearch));

    // With points in the section there is something to draw the area on, so the message changes.
    // The method is grid search again by now or becomes so here; just the last event is looked at.
    f.document.edit().points = {{1, 0, 0}, {2, 10, 5}};
    f.services.events.clear();
    page.onGridSearchAsked();
    QCOMPARE(f.services.events.last(),
             QStringLiteral("status Grid search: the area of centres and the radius depth are on the section; drag "
                            "them, or set them on the Slip surface page."));
}

// Supplies main() with the QApplication that widgets need. The include after it brings in the
// meta-object code of the test class, which is needed because a class with Q_OBJECT is defined in
// this source file and not in a header.
QTEST_MAIN(TestSearchPage)
#include "tst_searchpage.moc"
