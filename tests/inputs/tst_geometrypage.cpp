// The Geometry page without a window: its tables, form, paste and copy, renumbering and the
// region soil dialog and menu, over a document and a canvas.
#include "../widgets/TestSettings.h"
#include "GeometryPageFixture.h"
#include "PageWalk.h"

#include "widgets/PreciseSpinBox.h"
#include "widgets/StretchList.h"
#include "widgets/UnchangedNumberDelegate.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <algorithm>
#include <functional>
#include <memory>

using namespace pagetest;

namespace {

// What the paste dialog that paste opens says of the lines; the dialog is closed without pasting.
QString pasteSummaryOf(QObject *context, const std::function<void()> &paste) {
    // Captured by reference in the lambda below. That holds because paste() comes back only after
    // the dialog has closed, so the lambda has run while this variable is still alive.
    QString summary;
    // The zero timer must be queued before paste() is called: the paste opens a modal dialog and
    // blocks in its event loop, and that loop is what fires the timer. Queued afterwards, it would
    // never run, because the call would still be waiting for someone to answer the dialog.
    QTimer::singleShot(0, context, [&summary] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        // A failed QVERIFY returns from this lambda alone, not from the test. The summary then
        // stays empty and the caller's own comparison fails.
        QVERIFY(dialog);
        summary = dialog->findChild<QLabel *>(QStringLiteral("pasteSummary"))->text();
        dialog->reject();
    });
    paste();
    return summary;
}

} // namespace

// Each test builds its own PageFixture, so documents, undo steps and recorded service calls do not
// carry over. The settings and the clipboard are shared by the whole process: init() clears the
// first, and a test that pastes sets the second itself. A slot ending in _data fills the table for
// the slot of the same name, which Qt Test then runs once per row.
class TestGeometryPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void pasteSaysWhyALineWasNotRead_data();
    void pasteSaysWhyALineWasNotRead();

    void widgetsInOrder();
    void nextIds_data();
    void nextIds();
    void pointsTableTyping_data();
    void pointsTableTyping();
    void pointIdRewritesRegions();
    void regionsTableTyping_data();
    void regionsTableTyping();
    void regionOutlineChecked_data();
    void regionOutlineChecked();
    void linkedRegionCellsReadOnly();
    void formSameNumberRecordsNothing();
    void pasteIntoPoints();
    void pasteMarksRowsWithMoreNumbers();
    void pastedNumbersAreTakenWhole_data();
    void pastedNumbersAreTakenWhole();
    void pasteRowCap_data();
    void pasteRowCap();
    void copyPoints();
    void refreshKeepsSelectedRows();
    void deletePointAsksTheEditor();
    void drawingButtonsFollowTheEditor();
    void renumber();
    void renumberKeepsCurrentResults();
    void renumberRefused_data();
    void renumberRefused();
    void soilDialogCustom();
    void soilDialogMissingMaterialIsCustom();
    void soilDialogNoSoil();
    void regionLabelMenu();

private:
    // Held by the test object and not by initTestCase(), so the private settings last as long as
    // the tests that build pages.
    std::unique_ptr<PrivateSettings> settings_;
};

void TestGeometryPage::initTestCase() {
    // Qt Test calls this slot once, ahead of the first test, so the private settings exist before
    // any page is built.
    settings_ = std::make_unique<PrivateSettings>();
    QVERIFY(settings_->isValid());
}

void TestGeometryPage::init() {
    // Qt Test calls init() before each test and also before each data row, so a setting stored by
    // one page cannot change how the next one starts.
    PrivateSettings::clear();
}

void TestGeometryPage::widgetsInOrder() {
    PageFixture f;
    // The page is compared as a flat list of text lines in layout order: the kind of item, its
    // object name, its text in quotes and whether it is hidden. A group or holder stays open until
    // its "end", so the first "end" after "stretch" closes regionForm and the last one closes the
    // Regions group. Any widget added, moved or renamed on the page needs the same change here.
    const QStringList expected = {
        "group \"Points\"",
        "table pointsTable \"ID|X (m)|Y (m)\"",
        "button pointsAdd \"Add\"",
        "button pointsDelete \"Delete\"",
        "end",
        "group \"Regions\"",
        "table regionsTable \"ID|Point IDs|Material|Unit Wt|Cohesion|Phi (deg)\" (hidden)",
        "button regionsAdd \"Add\"",
        "button regionsDelete \"Delete\"",
        "table regionsList \"ID||Material\"",
        "label regionFormHint",
        "holder regionForm (hidden)",
        "label ID",
        "edit regionId",
        "label Material",
        "combo regionMaterial \"\"",
        "label Point IDs",
        "edit regionPoints",
        "label regionSoil",
        "button regionSoilProperties \"Soil properties...\"",
        "stretch",
        "end",
        "check applyAllCasesRegions \"Apply to all cases\"",
        "spacing 4",
        "button drawRegionButton \"Draw\"",
        "button finishRegionButton \"Finish (>=3 points)\" (hidden)",
        "button cancelRegionButton \"Cancel drawing\" (hidden)",
        "spacing 6",
        "link regions",
        "end",
    };
    QCOMPARE(pagewalk::lines(&f.page), expected);

    // The regions list, not the number of regions, takes the page's spare height.
    auto *regionsGroup = f.page.findChild<QGroupBox *>(QStringLiteral("regionsGroup"));
    // The index is checked first because the stretch on the next line is read by that index:
    // together they tie the stretch to the Regions group and not to whatever sits second.
    QCOMPARE(f.page.layout()->indexOf(regionsGroup), 1);
    QCOMPARE(static_cast<QBoxLayout *>(f.page.layout())->stretch(1), 1);
    auto *regionsList = f.page.findChild<QTableWidget *>(QStringLiteral("regionsList"));
    auto *regionsLayout = static_cast<QBoxLayout *>(regionsGroup->layout());
    // The list's index is looked up instead of written down, so adding a widget above it does not
    // make this read another item's stretch.
    QCOMPARE(regionsLayout->stretch(regionsLayout->indexOf(regionsList)), 1);
    // dynamic_cast and not qobject_cast, because a class template cannot carry Q_OBJECT and so has
    // no meta-object of its own to cast by.
    QVERIFY(dynamic_cast<tarvelo::StretchList<QTableWidget> *>(regionsList));
    QCOMPARE(regionsList->sizePolicy().verticalPolicy(), QSizePolicy::Expanding);
    QCOMPARE(regionsList->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    QVERIFY(!regionsList->showGrid());
    QCOMPARE(regionsList->editTriggers(), QAbstractItemView::NoEditTriggers);
    // Section 1 is the column with the empty title, which holds the material's swatch. It keeps a
    // fixed width while the Material column takes what is left.
    QCOMPARE(regionsList->horizontalHeader()->sectionResizeMode(1), QHeaderView::Fixed);
    QCOMPARE(regionsList->horizontalHeader()->sectionSize(1), 24);
    QCOMPARE(regionsList->horizontalHeader()->sectionResizeMode(2), QHeaderView::Stretch);

    // Every id and number column keeps its exact value when a cell is left unedited.
    const std::pair<const char *, std::vector<int>> numeric[] = {{"pointsTable", {0, 1, 2}},
                                                                 {"regionsTable", {0, 3, 4, 5}}};
    // Goes through all columns and not just the listed ones, so a delegate on the wrong column
    // fails as well as one left out. In regionsTable, columns 1 (Point IDs) and 2 (Material) hold
    // text and must not have it.
    for (const auto &[name, columns] : numeric) {
        // Looked up as QTableView, the base of QTableWidget, so that the same lines serve the
        // points view and the regions widget.
        auto *table = f.page.findChild<QTableView *>(QString::fromLatin1(name));
        for (int column = 0; column < table->model()->columnCount(); ++column) {
            const bool exact = dynamic_cast<tarvelo::UnchangedNumberDelegate *>(table->itemDelegateForColumn(column));
            QCOMPARE(exact, std::find(columns.begin(), columns.end(), column) != columns.end());
        }
        QVERIFY(table->verticalHeader()->isHidden());
        QCOMPARE(table->selectionBehavior(), QAbstractItemView::SelectRows);
        // Points are copied and deleted several at once; a region is edited one at a time.
        QCOMPARE(table->selectionMode(), table == f.page.pointsTable() ? QAbstractItemView::ExtendedSelection
                                                                       : QAbstractItemView::SingleSelection);
    }
    QTableView *points = f.page.pointsTable();
    QCOMPARE(points->minimumHeight(), 150);
    QCOMPARE(points->horizontalHeader()->sectionResizeMode(0), QHeaderView::ResizeToContents);
    QCOMPARE(points->horizontalHeader()->sectionResizeMode(2), QHeaderView::Stretch);
    QCOMPARE(f.page.regionsTable()->minimumHeight(), 100);
    QVERIFY(f.page.regionsTable()->horizontalHeader()->stretchLastSection());

    // Delete waits for a selected row of its own table.
    const QList<std::pair<QAbstractItemView *, QPushButton *>> greyed = {
        {points, f.page.findChild<QPushButton *>(QStringLiteral("pointsDelete"))},
        {f.page.regionsTable(), f.page.findChild<QPushButton *>(QStringLiteral("regionsDelete"))}};
    // The fixture notes each pair of table and button the page asked to have greyed. Lists compare
    // in order, so the Points pair has to be registered before the Regions pair.
    QCOMPARE(f.services.greyed, greyed);

    QCOMPARE(pagewalk::toolTipOf(&f.page, "regionsAdd"), QStringLiteral("Add a region (then type its point IDs)"));
    QCOMPARE(pagewalk::toolTipOf(&f.page, "regionPoints"),
             QStringLiteral("The region's closed polygon, e.g. 1,2,3,4 (the first ID is not repeated)"));
    QCOMPARE(pagewalk::toolTipOf(&f.page, "regionSoilProperties"),
             QStringLiteral("The region's soil: its own values (Custom) or its material's"));
    QCOMPARE(pagewalk::toolTipOf(&f.page, "applyAllCasesRegions"),
             QStringLiteral("A material chosen for a region is used there in every case; unticked, in the open case "
                            "only"));
    auto *material = f.page.findChild<QComboBox *>(QStringLiteral("regionMaterial"));
    // With this policy the combo's width comes from the eight characters set below and not from
    // its longest entry, so a long material name does not widen the form.
    QCOMPARE(material->sizeAdjustPolicy(), QComboBox::AdjustToMinimumContentsLengthWithIcon);
    QCOMPARE(material->minimumContentsLength(), 8);
    auto *form = f.page.findChild<QWidget *>(QStringLiteral("regionForm"))->layout();
    QCOMPARE(form->contentsMargins(), QMargins(0, 2, 0, 2));
    QVERIFY(f.page.findChild<QLabel *>(QStringLiteral("regionSoil"))->textInteractionFlags() &
            Qt::TextSelectableByMouse);

    QCOMPARE(f.services.helpTopics.size(), 1);
    QCOMPARE(f.services.helpTopics.first(),
             (QStringList{"regions", "Regions and their points",
                          "\"Point IDs\" lists the region's closed polygon, e.g. \"1,2,3,4\" (don't repeat the first "
                          "id at the end). Regions sharing an edge just list the same two point ids; moving that "
                          "point on the section updates every region using it at once."}));
    QCOMPARE(f.page.findChild<QLabel *>(QStringLiteral("helpLink"))->minimumHeight(), 36);
}

void TestGeometryPage::nextIds_data() {
    QTest::addColumn<Ids>("used");
    QTest::addColumn<int>("next");
    // The next id is the smallest positive one not in use: 1 and 2 are taken, 3 is free, and 4
    // being taken does not push the answer to 5.
    QTest::newRow("gap") << Ids{1, 2, 4} << 3;
    QTest::newRow("no 1") << Ids{2, 3} << 1;
    QTest::newRow("none") << Ids{} << 1;
    // Ids below 1 occupy nothing in the search, which starts at 1 whatever else is in the
    // document.
    QTest::newRow("zero and negative do not count") << Ids{0, -5} << 1;
}

void TestGeometryPage::nextIds() {
    QFETCH(Ids, used);
    QFETCH(int, next);
    PageFixture f;
    for (int id : used) {
        // Points and regions get the same ids, so one expected number checks both functions.
        // Coordinates and outlines are left empty because only the ids count here.
        f.document.edit().points.push_back({id, 0, 0});
        f.document.edit().regions.push_back(region(id, {}));
    }
    QCOMPARE(f.page.nextPointId(), next);
    QCOMPARE(f.page.nextRegionId(), next);
}

// For a refused row "stored" is what the block already holds in its second point: id 2, x 10, y 0.
// For an accepted row it is the number typed.
void TestGeometryPage::pointsTableTyping_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message"); // empty: accepted
    QTest::addColumn<double>("stored");
    QTest::newRow("x accepted") << 1 << "2.5"
                                << "" << 2.5;
    QTest::newRow("y accepted") << 2 << "-1e1"
                                << "" << -10.0;
    // The limit itself is allowed: -1e7 is stored, while -10000000.5 further down is refused.
    QTest::newRow("x at the limit") << 1 << "-1e7"
                                    << "" << -1e7;
    QTest::newRow("x text") << 1 << "abc"
                            << "X must be a number." << 10.0;
    QTest::newRow("x nan") << 1 << "nan"
                           << "X must be a number." << 10.0;
    QTest::newRow("y inf") << 2 << "inf"
                           << "Y must be a number." << 0.0;
    QTest::newRow("y -inf") << 2 << "-inf"
                            << "Y must be a number." << 0.0;
    // 1e308 is a finite double, so it passes as a number and is turned down by the range, which
    // has its own message.
    QTest::newRow("x huge") << 1 << "1e308"
                            << "X must lie within ±10000000 m." << 10.0;
    QTest::newRow("y just beyond the limit") << 2 << "-10000000.5"
                                             << "Y must lie within ±10000000 m." << 0.0;
    QTest::newRow("id text") << 0 << "x"
                             << "Point ID must be an integer." << 2.0;
    // Id 1 belongs to the first point, and the edit is made in the second row. Two points with one
    // id would leave a region's outline ambiguous.
    QTest::newRow("id taken") << 0 << "1"
                              << "Point ID 1 is already used." << 2.0;
}

void TestGeometryPage::pointsTableTyping() {
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(double, stored);
    PageFixture f;
    block(f);
    // A message is put there beforehand so that the isEmpty() check below shows that an accepted
    // edit clears it, and not merely that nothing was ever written.
    f.services.status = QStringLiteral("an earlier message");
    // Counted after block(), so the comparison holds whether or not setting up the block left
    // steps on the stack.
    const int stepsBefore = f.undoStack.count();
    typeInto(f.page.pointsTable(), 1, column, text);
    const auto &p = f.document.state().points[1];
    // The integer id is widened to double so that one "stored" column can serve all three columns
    // of the table.
    const double value = column == 0 ? p.id : column == 1 ? p.x : p.y;
    QCOMPARE(value, stored);
    if (message.isEmpty()) {
        // Row "-1e1" shows the difference: the cell still reads "-1e1", whereas a refill would
        // write the stored -10 as "-10.000".
        QCOMPARE(cellText(f.page.pointsTable(), 1, column), text); // kept as typed until the next refill
        QCOMPARE(f.undoStack.count(), stepsBefore + 1);
        QCOMPARE(f.undoStack.text(stepsBefore), QStringLiteral("Edit Point"));
        QVERIFY(f.services.status.isEmpty());
        QCOMPARE(f.services.redraws, 1);
    } else {
        QCOMPARE(f.services.status, message);
        QVERIFY(f.services.statusKind == tarvelo::StatusKind::Error);
        QCOMPARE(f.undoStack.count(), stepsBefore);
        QCOMPARE(f.services.redraws, 0);
        // The refused cell shows the stored value again.
        const QString shown = column == 0 ? QStringLiteral("2") : QLocale::c().toString(stored, 'f', 3);
        // Coordinates come back with three decimals, so a stored 10 reads "10.000", while the id
        // comes back as the plain integer "2".
        QCOMPARE(cellText(f.page.pointsTable(), 1, column), shown);
    }
}

void TestGeometryPage::pointIdRewritesRegions() {
    PageFixture f;
    // Point 7 stands first in one outline and second in the other, so the rename has to find it
    // wherever it is listed and keep its place.
    setPoints(f, {{7, 0, 0}, {2, 10, 0}, {3, 10, 5}});
    f.document.edit().regions = {region(1, {7, 2, 3}), region(2, {3, 7, 2})};
    f.page.refreshRegionsTable();
    // Regions refer to points by id. If the new id 12 were written to the point alone, both
    // outlines would still name 7, which would no longer exist.
    typeInto(f.page.pointsTable(), 0, 0, QStringLiteral("12"));
    QCOMPARE(f.document.state().regions[0].point_ids, (Ids{12, 2, 3}));
    QCOMPARE(f.document.state().regions[1].point_ids, (Ids{3, 12, 2}));
    QCOMPARE(f.page.regionsTable()->item(1, 1)->text(), QStringLiteral("3,12,2"));
    // Id 2 belongs to the second row, so this edit is refused: the point keeps 12 and the cell
    // goes back to it.
    typeInto(f.page.pointsTable(), 0, 0, QStringLiteral("2"));
    QCOMPARE(f.document.state().points[0].id, 12);
    QCOMPARE(cellText(f.page.pointsTable(), 0, 0), QStringLiteral("12"));
}

// "outline" and "unitWeight" are what region 1 holds afterwards. The block starts with 1,2,3,4 and
// 18, so a refused row repeats those two values.
void TestGeometryPage::regionsTableTyping_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message");
    QTest::addColumn<Ids>("outline");
    QTest::addColumn<double>("unitWeight");
    // Blanks round an id are ignored and an empty piece between two commas is skipped, so "1,
    // 2,,3" gives 1, 2, 3 and no id 0.
    QTest::newRow("ids with blanks and an empty piece") << 1 << "1, 2,,3"
                                                        << "" << Ids{1, 2, 3} << 18.0;
    // A region may stand without an outline, so emptying the cell is an edit like any other and
    // not an error.
    QTest::newRow("ids emptied") << 1 << ""
                                 << "" << Ids{} << 18.0;
    // One bad piece refuses the whole text. The readable 1 and 2 are not stored, or the region
    // would silently lose its other corners.
    QTest::newRow("id not an integer") << 1 << "1,2,x"
                                       << "Point IDs must be a comma-separated list of integers." << Ids{1, 2, 3, 4}
                                       << 18.0;
    QTest::newRow("id without a point") << 1 << "1,2,99"
                                        << "Point ID 99 doesn't exist; add it in the Points table first."
                                        << Ids{1, 2, 3, 4} << 18.0;
    QTest::newRow("unit weight") << 3 << "19.5"
                                 << "" << Ids{1, 2, 3, 4} << 19.5;
    QTest::newRow("unit weight inf") << 3 << "inf"
                                     << "Unit weight must be a number." << Ids{1, 2, 3, 4} << 18.0;
    // The test reads back only the outline, the unit weight and the id, so for cohesion and
    // friction angle it is the message and the unchanged step count that show the refusal.
    QTest::newRow("cohesion nan") << 4 << "nan"
                                  << "Cohesion must be a number." << Ids{1, 2, 3, 4} << 18.0;
    QTest::newRow("phi -inf") << 5 << "-inf"
                              << "Friction angle must be a number." << Ids{1, 2, 3, 4} << 18.0;
    // Region 2 is the empty one that the test adds beside the block for this row to collide with.
    QTest::newRow("region id taken") << 0 << "2"
                                     << "Region ID 2 is already used." << Ids{1, 2, 3, 4} << 18.0;
}

void TestGeometryPage::regionsTableTyping() {
    QFETCH(int, column);
    QFETCH(QString, text);
    QFETCH(QString, message);
    QFETCH(Ids, outline);
    QFETCH(double, unitWeight);
    PageFixture f;
    block(f);
    f.document.edit().regions.push_back(region(2, {}));
    // The region was put into the document directly and not through the page, so the table has to
    // be refilled before a cell is typed in.
    f.page.refreshRegionsTable();
    const int stepsBefore = f.undoStack.count();
    typeInto(f.page.regionsTable(), 0, column, text);
    QCOMPARE(f.document.state().regions[0].point_ids, outline);
    QCOMPARE(f.document.state().regions[0].unit_weight, unitWeight);
    // Holds on every row: the one row that types an id is refused, and no other column may touch
    // it.
    QCOMPARE(f.document.state().regions[0].id, 1);
    if (message.isEmpty()) {
        QCOMPARE(f.undoStack.count(), stepsBefore + 1);
        QCOMPARE(f.undoStack.text(stepsBefore), QStringLiteral("Edit Region"));
    } else {
        QCOMPARE(f.services.status, message);
        QCOMPARE(f.undoStack.count(), stepsBefore);
    }
}

// "before" is the outline region 2 starts with, and "text" is what is typed over it. Points 5 to 9
// are added by the test; region 1 is the block.
void TestGeometryPage::regionOutlineChecked_data() {
    QTest::addColumn<Ids>("before");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("message"); // empty: accepted
    // Region 2 runs along the block's edge from point 2 to point 3. A shared edge is how
    // neighbouring regions meet and does not count as an overlap.
    QTest::newRow("beside the block") << Ids{} << "2,5,6,3"
                                      << "";
    // Point 7 lies at (5, 2), inside the block, so the triangle 7,5,6 covers part of it.
    QTest::newRow("corner inside the block") << Ids{} << "7,5,6"
                                             << "Region 2 would overlap Region 1.";
    // Corners 8 (-1,-1), 5 (20,0), 6 (20,5) and 9 (-1,6) lie round the block instead of in it. A
    // check that only looked for new corners inside the other region would let this one through.
    QTest::newRow("over the whole block") << Ids{} << "8,5,6,9"
                                          << "Region 2 would overlap Region 1.";
    QTest::newRow("two points") << Ids{} << "2,5"
                                << "Region 2 needs at least 3 different points; it would enclose nothing.";
    // Three ids are listed but only two differ. The minimum counts different points, so repeating
    // one does not make up the number.
    QTest::newRow("a point twice") << Ids{} << "2,5,2"
                                   << "Region 2 needs at least 3 different points; it would enclose nothing.";
    // In the order 2,6,5,3 the sides 2-6 and 5-3 cross. The same four points in the order 2,5,6,3
    // are accepted in the first row, so it is the order that is refused.
    QTest::newRow("crossing itself") << Ids{} << "2,6,5,3"
                                     << "Region 2 would cross itself.";
    // The three-point minimum applies to an outline that has points; an empty one is still
    // accepted.
    QTest::newRow("emptied") << Ids{2, 5, 6, 3} << ""
                             << "";
    // The old outline 7,5,6 already overlaps the block and 7,5,6,3 still does. The edit goes
    // through because it brings no new overlap, so a region that starts out wrong can still be
    // worked on.
    QTest::newRow("an overlap it already had") << Ids{7, 5, 6} << "7,5,6,3"
                                               << "";
}

// The Regions table refuses an outline that could not stand as a region, as a move does.
void TestGeometryPage::regionOutlineChecked() {
    QFETCH(Ids, before);
    QFETCH(QString, text);
    QFETCH(QString, message);
    PageFixture f;
    block(f);
    // Added after the block's own points, so ids 1 to 4 and the outline of region 1 stay as they
    // were.
    f.document.edit().points.insert(f.document.edit().points.end(),
                                    {{5, 20, 0}, {6, 20, 5}, {7, 5, 2}, {8, -1, -1}, {9, -1, 6}});
    f.document.edit().regions.push_back(region(2, before));
    f.page.refreshPointsTable();
    f.page.refreshRegionsTable();
    // Taken after the direct edits, so that they belong to the starting state and the step counted
    // below is the typed outline's own.
    f.document.takeSnapshotBaseline();
    const int stepsBefore = f.undoStack.count();
    // The form edits the selected region, so region 2's row has to be selected before its field is
    // written.
    f.page.regionsTable()->selectRow(1);
    // Typed in the form's Point IDs field, which writes the table's cell.
    auto *field = f.page.findChild<QLineEdit *>(QStringLiteral("regionPoints"));
    field->setText(text);
    // setText() does not emit editingFinished; Return or leaving the field does. The signal is
    // sent by hand to stand for that.
    Q_EMIT field->editingFinished();
    if (message.isEmpty()) {
        Ids typed;
        // Skipping empty parts matters for the "emptied" row: splitting "" would otherwise give
        // one empty piece, which toInt() turns into a point id 0.
        for (const QString &piece : text.split(QLatin1Char(','), Qt::SkipEmptyParts))
            typed.push_back(piece.toInt());
        QCOMPARE(f.document.state().regions[1].point_ids, typed);
        QCOMPARE(f.undoStack.count(), stepsBefore + 1);
    } else {
        QCOMPARE(f.services.status, message);
        QCOMPARE(f.services.statusKind, tarvelo::StatusKind::Error);
        QCOMPARE(f.document.state().regions[1].point_ids, before);
        // After a refusal the form's field and the table's cell must show the same text, so the
        // user does not see two versions of one outline.
        QCOMPARE(f.page.regionsTable()->item(1, 1)->text(), field->text());
        QCOMPARE(f.undoStack.count(), stepsBefore);
    }
}

void TestGeometryPage::linkedRegionCellsReadOnly() {
    PageFixture f;
    block(f);
    f.document.edit().materials.push_back({5, QStringLiteral("Clay"), 19, 5, 30, true, QString()});
    f.document.edit().regions.push_back(region(2, {}));
    // One entry per region, in the order of the regions: region 1 uses material 5 and region 2 has
    // -2, which stands for no soil. The value -1, used in later tests, stands for the region's own
    // numbers.
    f.document.edit().regionMaterialIds = {5, -2};
    f.page.refreshRegionsTable();
    QTableWidget *regions = f.page.regionsTable();
    // Columns 3 to 5 are unit weight, cohesion and friction angle. With a material they show
    // numbers in grey; with no soil they are blank. Both are read-only, since in neither case do
    // the region's own values count.
    for (int column = 3; column <= 5; ++column) {
        QVERIFY(!(regions->item(0, column)->flags() & Qt::ItemIsEditable));
        QCOMPARE(regions->item(0, column)->foreground().color(), QColor(110, 110, 110));
        QVERIFY(!regions->item(0, column)->text().isEmpty());
        QVERIFY(regions->item(1, column)->text().isEmpty());
        QVERIFY(!(regions->item(1, column)->flags() & Qt::ItemIsEditable));
    }
    // The list names the material; No soil in italics with a white swatch.
    auto *list = f.page.findChild<QTableWidget *>(QStringLiteral("regionsList"));
    QCOMPARE(list->item(0, 2)->text(), QStringLiteral("Clay"));
    QCOMPARE(list->item(1, 2)->text(), QStringLiteral("(No soil)"));
    QVERIFY(list->item(1, 2)->font().italic());
    // An icon cannot be asked for its colour, so it is drawn to an image and a pixel near the
    // middle is read, away from any border.
    const QImage swatch = list->item(1, 1)->icon().pixmap(14, 14).toImage();
    QCOMPARE(QColor(swatch.pixel(6, 6)), QColor(Qt::white));
}

void TestGeometryPage::formSameNumberRecordsNothing() {
    PageFixture f;
    block(f);
    f.page.regionsTable()->selectRow(0);
    auto *form = f.page.findChild<QWidget *>(QStringLiteral("regionForm"));
    // isVisibleTo() and not isVisible(): the page is never shown in this test, so isVisible()
    // would be false whatever the page did. The form starts hidden and appears when a region is
    // selected.
    QVERIFY(form->isVisibleTo(form->parentWidget()));
    const int steps = f.undoStack.count();
    // The block's unit weight is already 18. Writing the same number again must not leave an undo
    // step that appears to do nothing.
    f.page.writeRegionCell(0, 3, QStringLiteral("18"));
    QCOMPARE(f.undoStack.count(), steps);
    f.page.writeRegionCell(0, 3, QStringLiteral("20"));
    QCOMPARE(f.document.state().regions[0].unit_weight, 20.0);
    QCOMPARE(f.undoStack.count(), steps + 1);
}

// Each "line" is pasted as the second line of the clipboard. The reason quotes the offending field
// as it was typed, so "-1e8" is not rewritten as -100000000.
void TestGeometryPage::pasteSaysWhyALineWasNotRead_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("reason");
    QTest::newRow("beyond the limit") << "5\t20000000"
                                      << "\"20000000\" is beyond 10,000,000 m either way";
    QTest::newRow("beyond, below") << "-1e8 5"
                                   << "\"-1e8\" is beyond 10,000,000 m either way";
    QTest::newRow("a word") << "5\tten"
                            << "\"ten\" is not a number";
    QTest::newRow("not a number") << "nan 1"
                                  << "\"nan\" is not a number";
    QTest::newRow("semicolons") << "3;x"
                                << "\"x\" is not a number";
    // Here no single field is at fault, so the reason gives counts instead of a quoted text.
    QTest::newRow("too few numbers") << "5"
                                     << "1 number(s) where 2 are needed";
}

// Ctrl+V on the points table: each line left out is shown with why.
void TestGeometryPage::pasteSaysWhyALineWasNotRead() {
    QFETCH(QString, line);
    QFETCH(QString, reason);
    PageFixture f;
    setPoints(f, {{1, 0, 0}});
    QApplication::clipboard()->setText(QStringLiteral("7\t8\n") + line + QLatin1Char('\n'));
    // The dialog opens inside keyClick(), which does not come back until it is closed. That is why
    // the key press is handed over as a function to be run once the timer is queued.
    const QString summary =
        pasteSummaryOf(this, [&f] { QTest::keyClick(f.page.pointsTable(), Qt::Key_V, Qt::ControlModifier); });
    QVERIFY2(summary.contains(QStringLiteral("line 2: \"%1\" (%2)").arg(line, reason)), qPrintable(summary));
}

void TestGeometryPage::pasteIntoPoints() {
    PageFixture f;
    setPoints(f, {{1, 0, 0}, {3, 5, 0}});
    // The page registers just one coordinate table, so front() here and in the later paste tests
    // is the Points table.
    QCOMPARE(int(f.tables.tables().size()), 1);
    const tarvelo::CoordinateTables::XYTable points = f.tables.tables().front();
    QCOMPARE(f.tables.xyTableFor(f.page.pointsTable())->title, QStringLiteral("Points"));
    // Two lines can be read, one split by a tab and one by a semicolon. The other three fail in
    // different ways: not finite, beyond the limit, and a word of 80 letters that is too long to
    // quote in full.
    QApplication::clipboard()->setText(QStringLiteral("7\t8\n9;10\nnan 1\n2e7 1\n") + QString(80, QLatin1Char('z')));
    QString summary;
    QStringList headers;
    QTimer::singleShot(0, this, [&summary, &headers] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        QCOMPARE(dialog->objectName(), QStringLiteral("pasteDialog"));
        summary = dialog->findChild<QLabel *>(QStringLiteral("pasteSummary"))->text();
        // The test accepts the dialog with Replace unavailable, so the pasted rows are added to
        // the points already there.
        QVERIFY(!dialog->findChild<QWidget *>(QStringLiteral("replace"))->isEnabled());
        QVERIFY(!dialog->findChild<QLabel *>(QStringLiteral("pasteExtraNumbers")));
        const auto *preview = dialog->findChild<QTableWidget *>(QStringLiteral("pastePreview"));
        for (int c = 0; c < preview->columnCount(); ++c)
            headers << preview->horizontalHeaderItem(c)->text();
        dialog->accept();
    });
    // Blocks until the lambda above accepts the dialog, so summary and headers are filled in when
    // it returns.
    f.tables.pasteIntoTable(points);
    QCOMPARE(pointIds(f), (Ids{1, 3, 2, 4})); // new ids fill the gaps first
    QCOMPARE(f.document.state().points[2].x, 7.0);
    QCOMPARE(f.document.state().points[3].y, 10.0);
    QCOMPARE(headers, (QStringList{QStringLiteral("X (m)"), QStringLiteral("Y (m)")}));
    QVERIFY(summary.startsWith(QStringLiteral("2 row(s) of 2 number(s) read.")));
    QVERIFY(summary.contains(QStringLiteral("line 3: \"nan 1\"")));
    QVERIFY(summary.contains(QStringLiteral("line 4: \"2e7 1\""))); // beyond any section
    // The line of 80 letters is quoted by its first 60. The closing quote is part of the text
    // looked for, so quoting more than 60 fails too.
    QVERIFY(summary.contains(QLatin1Char('"') + QString(60, QLatin1Char('z')) + QLatin1Char('"')));
    QCOMPARE(f.undoStack.text(f.undoStack.count() - 1), QStringLiteral("Paste Coordinates"));
    QCOMPARE(f.services.status, QStringLiteral("2 row(s) pasted into Points."));
    QCOMPARE(f.page.pointsTable()->model()->rowCount(), 4);

    // Cancelling changes nothing.
    QTimer::singleShot(0, this, [] { qobject_cast<QDialog *>(QApplication::activeModalWidget())->reject(); });
    f.tables.pasteIntoTable(points);
    // The clipboard still holds the two readable lines, so accepting this second dialog would have
    // made six points.
    QCOMPARE(f.document.state().points.size(), std::size_t(4));
}

// A paste counts the lines that hold anything before it reads them: more than the cap are refused
// with the reason and nothing to confirm, blank lines never count, and at the cap all is read.
void TestGeometryPage::pasteRowCap_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("summary"); // how the dialog's summary starts
    QTest::addColumn<bool>("okEnabled");
    QTest::addColumn<int>("pasted"); // points added when OK is clicked where it can be
    // The paste's limit as a number of rows. The texts below are built from it, but the expected
    // messages spell it out, so a change of the limit has to be made in both.
    const int cap = 100000;
    const QString refused = QStringLiteral("The text has more than 100000 lines; a paste takes at most 100000 rows, "
                                           "so nothing was read. Paste the rows in parts.");
    // Mixes line ends on purpose: \r\n, \n and a lone \r at the end. The line of blanks and a tab
    // holds no field and is passed over like an empty one.
    QTest::newRow("blank and white lines are no rows")
        << QStringLiteral("1 2\r\n\r\n \t \n3\t4\r") << "2 row(s) of 2 number(s) read." << true << 2;
    // The text has well over 100000 lines, but only two hold anything. Counting line ends alone
    // would refuse it.
    QTest::newRow("blank lines past the cap do not count")
        << QStringLiteral("1 2") + QString(cap + 5, QLatin1Char('\n')) + QStringLiteral("3 4")
        << "2 row(s) of 2 number(s) read." << true << 2;
    // Exactly 100000 filled lines are allowed, so they are read, and each is then reported as
    // unreadable. OK stays off because no row came out of them.
    QTest::newRow("lines at the cap are read")
        << QStringLiteral("x\r\n").repeated(cap) << "0 row(s) of 2 number(s) read. 100000 line(s) could not be read"
        << false << 0;
    // 100000 lines and then one more without a line end: the last line counts even though nothing
    // follows it.
    QTest::newRow("one line past the cap")
        << QStringLiteral("1 2\n").repeated(cap) + QStringLiteral("3 4") << refused << false << 0;
    // Every repeat has one filled line between blank ones, so 100001 filled lines are found and
    // the blanks neither add to the count nor hide it.
    QTest::newRow("one line past the cap among blank ones")
        << QStringLiteral("\n1 2\n\n").repeated(cap + 1) << refused << false << 0;
}

void TestGeometryPage::pasteRowCap() {
    QFETCH(QString, text);
    QFETCH(QString, summary);
    QFETCH(bool, okEnabled);
    QFETCH(int, pasted);
    PageFixture f;
    setPoints(f, {{1, 0, 0}});
    QApplication::clipboard()->setText(text);
    QString shown;
    bool enabled = false;
    // Starts at -1, which no data row expects, so the test fails if the dialog never opens instead
    // of passing on a leftover 0.
    int previewRows = -1;
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        shown = dialog->findChild<QLabel *>(QStringLiteral("pasteSummary"))->text();
        previewRows = dialog->findChild<QTableWidget *>(QStringLiteral("pastePreview"))->rowCount();
        QPushButton *ok = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        enabled = ok->isEnabled();
        // The dialog has to be closed either way or the modal loop would not end. OK is clicked
        // where it can be and the dialog is rejected otherwise.
        if (enabled)
            ok->click();
        else
            dialog->reject();
    });
    const int steps = f.undoStack.count();
    f.tables.pasteIntoTable(f.tables.tables().front());
    // The summary can be long when many lines fail, so only its beginning goes into the failure
    // message.
    QVERIFY2(shown.startsWith(summary), qPrintable(shown.left(200)));
    QCOMPARE(enabled, okEnabled);
    // A refused text leaves the preview empty: nothing is shown that the user could think was
    // about to be pasted.
    QCOMPARE(previewRows, pasted);
    QCOMPARE(int(f.document.state().points.size()), 1 + pasted);
    // A paste is one undo step however many rows it adds, and one that adds nothing leaves none.
    QCOMPARE(f.undoStack.count(), steps + (pasted > 0 ? 1 : 0));
}

// "75,5<TAB>2,5" with decimal commas reads as 75, 5 with two numbers to spare: the preview marks
// such a row, says why, and pastes it only when ticked.
void TestGeometryPage::pasteMarksRowsWithMoreNumbers() {
    PageFixture f;
    const tarvelo::CoordinateTables::XYTable points = f.tables.tables().front();
    // Row 0 reads as 75, 5, 2, 5, four numbers for two columns. Row 1 is exact. Row 2 has a third
    // field, but it is a word, and only spare numbers raise the doubt about a decimal comma.
    QApplication::clipboard()->setText(QStringLiteral("75,5\t2,5\n1 2\n3;4;x\n"));
    QString note;
    QString tip;
    // An invalid QVariant means the cell has no check box at all, which is different from a box
    // that is not ticked.
    QVariant checks[3];
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        // The label exists only when a row was marked, so its absence is allowed here; the note
        // then stays empty and the comparison below fails.
        if (const auto *label = dialog->findChild<QLabel *>(QStringLiteral("pasteExtraNumbers")))
            note = label->text();
        const auto *preview = dialog->findChild<QTableWidget *>(QStringLiteral("pastePreview"));
        tip = preview->item(0, 1)->toolTip();
        for (int row = 0; row < 3 && row < preview->rowCount(); ++row)
            checks[row] = preview->item(row, 0)->data(Qt::CheckStateRole);
        // Accepted with the marked row left unticked, which is how it is first offered.
        dialog->accept();
    });
    f.tables.pasteIntoTable(points);
    QVERIFY(checks[0].isValid());
    QCOMPARE(checks[0].toInt(), int(Qt::Unchecked));
    QVERIFY(!checks[1].isValid()); // "1 2" is as it should be
    QVERIFY(!checks[2].isValid()); // a word to spare is no number
    QCOMPARE(note, QStringLiteral("1 marked row(s) had more numbers than columns: a decimal comma, or an extra column "
                                  "such as point numbers? They are left out unless you tick them."));
    QCOMPARE(tip,
             QStringLiteral("more numbers than columns: a decimal comma, or an extra column such as point numbers?"));
    // The page began without points, so these two are the rows "1 2" and "3;4;x"; the marked row
    // was left out.
    QCOMPARE(f.document.state().points.size(), std::size_t(2));
    QCOMPARE(f.document.state().points[0].x, 1.0);
    QCOMPARE(f.document.state().points[1].x, 3.0);
    QCOMPARE(f.services.status, QStringLiteral("2 row(s) pasted into Points."));

    // Only marked rows: nothing to paste until one is ticked, then that row goes in as shown.
    QApplication::clipboard()->setText(QStringLiteral("75,5\t2,5\n"));
    // Both flags start as the opposite of what is expected, so the checks fail if the dialog never
    // opens.
    bool okBefore = true;
    bool okAfter = false;
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        QPushButton *ok = dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok);
        okBefore = ok->isEnabled();
        // OK has to follow the tick at once, since its state is read on the next line with no pass
        // of the event loop in between.
        dialog->findChild<QTableWidget *>(QStringLiteral("pastePreview"))->item(0, 0)->setCheckState(Qt::Checked);
        okAfter = ok->isEnabled();
        dialog->accept();
    });
    f.tables.pasteIntoTable(points);
    QVERIFY(!okBefore);
    QVERIFY(okAfter);
    QCOMPARE(f.document.state().points.size(), std::size_t(3));
    // A ticked row goes in as its first two numbers, 75 and 5, just as the preview shows it. It is
    // not put together again as 75.5 and 2.5.
    QCOMPARE(f.document.state().points[2].x, 75.0);
    QCOMPARE(f.document.state().points[2].y, 5.0);
}

// Ctrl+V in the Points table: each number of a row is the whole of its field, and a field read in
// part makes its line unreadable. A spreadsheet's decimal comma separates, so its row holds numbers
// to spare and is held back unless ticked (never 75.5 read as 75).
void TestGeometryPage::pastedNumbersAreTakenWhole_data() {
    // "unreadable" counts the lines reported as not read. A row held back for having spare numbers
    // was read, so it adds nothing to this count.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("points"); // the points added, "x y" joined by |
    QTest::addColumn<int>("unreadable");
    QTest::newRow("spreadsheet decimal commas") << "75,5\t2,5\n1\t2"
                                                << "1 2" << 0;
    QTest::newRow("semicolon CSV with decimal commas") << "75,5;2,5\n3;4"
                                                       << "3 4" << 0;
    // The comma separates here as well, but the line gives exactly two numbers, so it needs no
    // tick.
    QTest::newRow("decimal points") << "1.5,2.5\n3.5 4.5"
                                    << "1.5 2.5|3.5 4.5" << 0;
    // The 20 at the start of "20abc" must not be taken as the number: a field counts whole or not
    // at all.
    QTest::newRow("run-on text") << "20abc\t3\n4\t5"
                                 << "4 5" << 1;
    // The grouping comma splits "1,234.5" into 1 and 234.5. With the 2 that makes three numbers
    // for two columns, so the row is held back.
    QTest::newRow("digit grouping, held back") << "1,234.5\t2\n6\t7"
                                               << "6 7" << 0;
    // 1e400 is written like a number but is too large for a double, so it is refused along with
    // nan and -inf.
    QTest::newRow("not finite") << "nan\t1\n1e400\t2\n-inf;3\n8 9"
                                << "8 9" << 3;
}

void TestGeometryPage::pastedNumbersAreTakenWhole() {
    QFETCH(QString, text);
    QFETCH(QString, points);
    QFETCH(int, unreadable);
    PageFixture f;
    QApplication::clipboard()->setText(text);
    QString summary;
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        summary = dialog->findChild<QLabel *>(QStringLiteral("pasteSummary"))->text();
        // Every data row includes one good line, which keeps OK enabled. click() does nothing on a
        // disabled button, and the modal loop would then not end.
        dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
    });
    QTest::keyClick(f.tables.tables().front().table, Qt::Key_V, Qt::ControlModifier);
    QStringList got;
    for (const slope_stability::RegionPoint &p : f.document.state().points)
        got << QString::number(p.x, 'g', 10) + QLatin1Char(' ') + QString::number(p.y, 'g', 10);
    QCOMPARE(got.join(QLatin1Char('|')), points);
    // Checked both ways: the phrase has to be absent when the rows were only held back, or the
    // user would be told they could not be read.
    QCOMPARE(summary.contains(QStringLiteral("could not be read")), unreadable > 0);
    if (unreadable > 0)
        QVERIFY2(summary.contains(QStringLiteral("%1 line(s) could not be read").arg(unreadable)), qPrintable(summary));
}

void TestGeometryPage::copyPoints() {
    PageFixture f;
    // The x of 0.1 is there for the copied text: the table shows three decimals, but the copy has
    // to give "0.1" and not "0.100".
    setPoints(f, {{1, 0.1, 2}, {2, 3, 4}, {3, 5, 6}, {4, 7, 8}});
    QTableView *table = f.page.pointsTable();
    // The clicks below are aimed with visualRect(), so the page has to be on screen and laid out
    // before they are sent.
    f.page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.page));
    // Real clicks are used so that the table's own selection mode decides: a plain click selects
    // one row, and Ctrl adds further rows to it.
    const auto clickRow = [table](int row, Qt::KeyboardModifiers modifiers) {
        QTest::mouseClick(table->viewport(), Qt::LeftButton, modifiers,
                          table->visualRect(table->model()->index(row, 1)).center());
    };
    const auto copy = [table] {
        // Cleared first, so that a copy which writes nothing gives an empty string and not the
        // text of the copy before.
        QApplication::clipboard()->clear();
        QTest::keySequence(table, QKeySequence::Copy);
        return QApplication::clipboard()->text();
    };
    // With no row selected the whole table is copied, under a line with the column titles.
    QCOMPARE(copy(), QStringLiteral("X (m)\tY (m)\n0.1\t2\n3\t4\n5\t6\n7\t8\n"));
    clickRow(0, Qt::NoModifier);
    clickRow(2, Qt::ControlModifier);
    clickRow(3, Qt::ControlModifier);
    QCOMPARE(copy(), QStringLiteral("X (m)\tY (m)\n0.1\t2\n5\t6\n7\t8\n"));
    QCOMPARE(f.services.status,
             QStringLiteral("3 row(s) of Points copied (tab-separated, for Excel or another table)."));
    // What was copied pastes back as those points, its title line taken as ours and not reported;
    // a title line that is not this table's own is still reported.
    const auto pasteSummary = [this, &f] {
        return pasteSummaryOf(this, [&f] { f.tables.pasteIntoTable(f.tables.tables().front()); });
    };
    // Compared in full and not by its beginning, so any remark about the title line would fail.
    // The clipboard still holds the copy made above.
    QCOMPARE(pasteSummary(), QStringLiteral("3 row(s) of 2 number(s) read."));
    QApplication::clipboard()->setText(QStringLiteral("Easting\tNorthing\n1\t2\n"));
    QVERIFY(pasteSummary().contains(QStringLiteral("line 1: \"Easting\tNorthing\"")));
    // The selected rows are deleted together.
    f.page.onDeletePoint();
    // The pastes were rejected, so rows 0, 2 and 3 are still selected and their ids go to the
    // editor in one call.
    QCOMPARE(f.services.deletedPoints, (Ids{1, 3, 4}));
    // An empty table copies nothing, not even the titles.
    setPoints(f, {});
    QCOMPARE(copy(), QString());
}

// The table shows the records as they are after each refresh; the rows that stay keep their
// selection when points are added or taken off at the end, as a paste or a delete does.
void TestGeometryPage::refreshKeepsSelectedRows() {
    PageFixture f;
    setPoints(f, {{1, 0, 0}, {2, 10, 0}, {3, 10, 5}});
    QTableView *table = f.page.pointsTable();
    table->selectRow(1);
    // Adds a record at the end behind the page's back, as a paste would, so the refresh has to add
    // a row without disturbing the selected one.
    f.document.edit().points.push_back({9, 1.25, -2});
    f.page.refreshPointsTable();
    QCOMPARE(table->model()->rowCount(), 4);
    QCOMPARE(cellText(table, 3, 0), QStringLiteral("9"));
    QCOMPARE(cellText(table, 3, 1), QStringLiteral("1.250"));
    QCOMPARE(cellText(table, 3, 2), QStringLiteral("-2.000"));
    QCOMPARE(table->selectionModel()->selectedRows().size(), 1);
    QCOMPARE(table->selectionModel()->selectedRows().first().row(), 1);
    // Takes away everything from the third record on. The selected second record stays and is
    // changed on the next line, so the refresh must renew its text and still keep it selected.
    f.document.edit().points.erase(f.document.edit().points.begin() + 2, f.document.edit().points.end());
    f.document.edit().points[1].x = 7.5;
    f.page.refreshPointsTable();
    QCOMPARE(table->model()->rowCount(), 2);
    QCOMPARE(cellText(table, 1, 1), QStringLiteral("7.500"));
    QCOMPARE(table->selectionModel()->selectedRows().size(), 1);
    f.document.edit().points.clear();
    f.page.refreshPointsTable();
    QCOMPARE(table->model()->rowCount(), 0);
    // A selection left over from a removed row would let Delete act on a point that is gone.
    QVERIFY(!table->selectionModel()->hasSelection());
}

void TestGeometryPage::deletePointAsksTheEditor() {
    PageFixture f;
    block(f);
    // Nothing is selected yet: the page says so and does not call the editor with an empty list.
    f.page.onDeletePoint();
    QCOMPARE(f.services.status, QStringLiteral("Select a point row to delete first."));
    QVERIFY(f.services.deletedPoints.empty());
    f.page.pointsTable()->selectRow(2);
    f.page.onDeletePoint();
    // Row 2 holds point 3: what is passed on is the point's id and not its row number.
    QCOMPARE(f.services.deletedPoints, (Ids{3}));
}

void TestGeometryPage::drawingButtonsFollowTheEditor() {
    PageFixture f;
    const auto button = [&f](const char *name) { return f.page.findChild<QPushButton *>(QString::fromLatin1(name)); };
    // Asks whether the button would show if its parent did, because the page itself is never shown
    // here.
    const auto shown = [](QWidget *widget) { return widget->isVisibleTo(widget->parentWidget()); };
    // The click only asks the editor to start. The buttons change when the editor reports back
    // through showNewRegionDrawing(), so they cannot show a drawing that did not begin.
    button("drawRegionButton")->click();
    QCOMPARE(f.services.drawingCalls, (QStringList{QStringLiteral("draw")}));
    f.page.showNewRegionDrawing(true);
    QVERIFY(!shown(button("drawRegionButton")));
    QVERIFY(shown(button("finishRegionButton")));
    QVERIFY(shown(button("cancelRegionButton")));
    f.page.showNewRegionPointCount(1);
    QCOMPARE(button("finishRegionButton")->text(), QStringLiteral("Finish (1 point)"));
    f.page.showNewRegionPointCount(4);
    QCOMPARE(button("finishRegionButton")->text(), QStringLiteral("Finish (4 points)"));
    button("finishRegionButton")->click();
    button("cancelRegionButton")->click();
    QCOMPARE(f.services.drawingCalls,
             (QStringList{QStringLiteral("draw"), QStringLiteral("finish"), QStringLiteral("cancel")}));
    // The end of the drawing also puts the caption back, or the next one would begin with this
    // one's "Finish (4 points)".
    f.page.showNewRegionDrawing(false);
    QVERIFY(shown(button("drawRegionButton")));
    QVERIFY(!shown(button("finishRegionButton")));
    QVERIFY(!shown(button("cancelRegionButton")));
    QCOMPARE(button("finishRegionButton")->text(), QStringLiteral("Finish (>=3 points)"));
}

void TestGeometryPage::renumber() {
    PageFixture f;
    // Each x is a tenth of the old id, so every point can be recognised after its id has changed.
    setPoints(f, {{10, 1, 1}, {20, 2, 2}, {30, 3, 3}, {40, 4, 4}});
    f.document.edit().regions = {region(7, {30, 10, 20})};
    f.page.refreshRegionsTable();
    f.page.pointsTable()->selectRow(1); // old 20
    f.page.onRenumberPointsAndRegions();
    QCOMPARE(f.services.drawingModesCancelled, 1);
    // New ids follow the order in which the regions list the points, and the points are sorted by
    // them. The outline 30,10,20 becomes 1,2,3 and point 40, which no region uses, becomes 4.
    QCOMPARE(pointIds(f), (Ids{1, 2, 3, 4}));
    QCOMPARE(f.document.state().points[0].x, 3.0); // old 30
    QCOMPARE(f.document.state().points[1].x, 1.0); // old 10
    QCOMPARE(f.document.state().points[2].x, 2.0); // old 20
    QCOMPARE(f.document.state().points[3].x, 4.0); // the loose point comes last
    QCOMPARE(f.document.state().regions[0].id, 1);
    QCOMPARE(f.document.state().regions[0].point_ids, (Ids{1, 2, 3}));
    QCOMPARE(f.services.status, QStringLiteral("Renumbered 4 points and 1 regions."));
    QCOMPARE(f.undoStack.text(f.undoStack.count() - 1), QStringLiteral("Renumber Points and Regions"));
    // Renaming keeps the results.
    QCOMPARE(f.services.redrawsKeepingResults, 1);
    QCOMPARE(f.services.redraws, 0);
    const QModelIndexList selected = f.page.pointsTable()->selectionModel()->selectedRows();
    QCOMPARE(selected.size(), 1);
    // The selection follows the point and not the row: old point 20 was in row 1 and is now id 3
    // in row 2.
    QCOMPARE(selected.first().row(), 2);
    const int steps = f.undoStack.count();
    // A second run finds nothing to change, so it gives its own message and adds no undo step.
    f.page.onRenumberPointsAndRegions();
    QCOMPARE(f.services.status, QStringLiteral("Already numbered 1..N."));
    QCOMPARE(f.undoStack.count(), steps);
}

void TestGeometryPage::renumberKeepsCurrentResults() {
    PageFixture f;
    setPoints(f, {{10, 0, 0}, {20, 10, 0}, {30, 10, 5}, {40, 0, 5}});
    f.document.edit().regions = {region(7, {10, 20, 30, 40})};
    f.document.edit().regionMaterialIds = {-1};
    f.page.refreshRegionsTable();
    f.document.startSingleCase(QStringLiteral("A"));
    // Three copies of the one case are made before setCases() replaces the list, so the cases
    // share the same inputs and differ only in name.
    std::vector<tarvelo::AnalysisCase> cases(3, f.document.cases()[0]);
    cases[1].name = QStringLiteral("B");
    cases[2].name = QStringLiteral("C");
    f.document.setCases(cases, 0);
    for (int index : {0, 1, 2}) {
        tarvelo::AnalysisCase &entry = f.document.editCases()[std::size_t(index)];
        entry.criticalFs = 1.3;
        // Stamping stores a print of the case's inputs beside its result. The result counts as
        // current as long as that print matches the inputs.
        QVERIFY(f.document.stampCaseResult(index, std::string()));
    }
    // C's result no longer matches its inputs: renumbering must not make it current again.
    f.document.editCases()[2].inputsPrint = "of inputs that changed since";
    // B's print is kept because B is not the open case: renumbering has to renew the cases in the
    // background too.
    const std::string before = f.document.cases()[1].inputsPrint;

    f.page.onRenumberPointsAndRegions();
    QCOMPARE(pointIds(f), (Ids{1, 2, 3, 4}));
    QCOMPARE(f.undoStack.text(f.undoStack.count() - 1), QStringLiteral("Renumber Points and Regions"));
    QVERIFY(f.document.cases()[0].criticalFs);
    QVERIFY(f.document.cases()[1].criticalFs);
    // The ids are part of the print, so it has to be made anew after renumbering. With the old
    // one, an unchanged slope would look like a changed one.
    QVERIFY(f.document.cases()[1].inputsPrint != before);
    // C's print did not match before the renumbering, so its result is dropped and not stamped
    // afresh.
    QVERIFY(!f.document.cases()[2].criticalFs);
    // And the next check still finds them current.
    f.document.checkCaseResults();
    QVERIFY(f.document.cases()[0].criticalFs && f.document.cases()[1].criticalFs);
}

void TestGeometryPage::renumberRefused_data() {
    QTest::addColumn<Ids>("pointIds");
    QTest::addColumn<Ids>("outline");
    QTest::addColumn<QString>("message");
    // With two points called 4, the outline 4,5 does not say which of them it means, so no new
    // numbering could be right.
    QTest::newRow("repeated id") << Ids{4, 4, 5} << Ids{4, 5}
                                 << "Not renumbered: two points have ID 4. Nothing was changed.";
    // Point 9 has no new number to be given. The message names the region by its id, 3, which the
    // test sets below.
    QTest::newRow("missing point")
        << Ids{1, 2, 3} << Ids{1, 9, 2}
        << "Not renumbered: Region 3 lists point 9, which does not exist. Nothing was changed.";
}

void TestGeometryPage::renumberRefused() {
    QFETCH(Ids, pointIds);
    QFETCH(Ids, outline);
    QFETCH(QString, message);
    PageFixture f;
    for (int id : pointIds)
        f.document.edit().points.push_back({id, double(id), 0});
    f.document.edit().regions = {region(3, outline)};
    f.page.onRenumberPointsAndRegions();
    QCOMPARE(f.services.status, message);
    // Qualified because the local variable pointIds, fetched above, hides the helper function of
    // the same name.
    QCOMPARE(pagetest::pointIds(f), pointIds);
    QCOMPARE(f.document.state().regions[0].point_ids, outline);
    // The fixture starts with an empty undo stack, so 0 means that the refusal recorded nothing at
    // all.
    QCOMPARE(f.undoStack.count(), 0);
}

void TestGeometryPage::soilDialogCustom() {
    PageFixture f;
    block(f);
    // Fills in and applies the dialog without running it, so no modal loop is needed. The caller
    // owns the dialog and deletes it.
    const auto apply = [&f](double unitWeight, double phi) {
        QDialog *dialog = f.page.buildRegionSoilDialog(0);
        dialog->findChild<tarvelo::PreciseSpinBox *>(QStringLiteral("unitWeight"))->setValue(unitWeight);
        dialog->findChild<tarvelo::PreciseSpinBox *>(QStringLiteral("phi"))->setValue(phi);
        f.page.applyRegionSoilDialog(dialog, 0);
        delete dialog;
    };
    const int steps = f.undoStack.count();
    // 18.0004 differs from the stored 18 by less than a thousandth, so the record stays as it is
    // and no step is made. The next call's 18.001 does count.
    apply(18.0004, 25.0);
    QCOMPARE(f.document.state().regions[0].unit_weight, 18.0);
    QCOMPARE(f.undoStack.count(), steps);
    apply(18.001, 31.5);
    QCOMPARE(f.document.state().regions[0].unit_weight, 18.001);
    QCOMPARE(f.document.state().regions[0].phi_deg, 31.5);
    QCOMPARE(f.undoStack.count(), steps + 1); // the dialog's answer is one step, whatever cells it changed
    QCOMPARE(f.undoStack.text(steps), QStringLiteral("Edit Region"));
}

void TestGeometryPage::soilDialogMissingMaterialIsCustom() {
    PageFixture f;
    block(f);
    // The id is kept by the region though no such material is in the document. The page has to
    // treat it like -1, the region's own values.
    f.document.edit().regionMaterialIds = {5}; // material 5 was deleted
    f.page.refreshRegionsTable();
    QDialog *dialog = f.page.buildRegionSoilDialog(0);
    QVERIFY(dialog);
    QCOMPARE(dialog->property("materialId").toInt(), -1);
    // The name field belongs to a material's dialog; a region with its own values has nothing to
    // name.
    QVERIFY(!dialog->findChild<QWidget *>(QStringLiteral("name")));
    dialog->findChild<tarvelo::PreciseSpinBox *>(QStringLiteral("cohesion"))->setValue(42.0);
    f.page.applyRegionSoilDialog(dialog, 0);
    delete dialog;
    QCOMPARE(f.document.state().regions[0].c, 42.0);
    // Applying the dialog also replaces the id that led nowhere by -1. Otherwise a later material
    // given the id 5 would take over this region.
    QCOMPARE(f.document.state().regionMaterialIds, (Ids{-1}));
    // With its own values the region can be edited in the table again; column 4 is the cohesion.
    QVERIFY(f.page.regionsTable()->item(0, 4)->flags() & Qt::ItemIsEditable);

    // With a material: the heading names every region that uses it, in order.
    f.document.edit().materials.push_back({4, QStringLiteral("<b>Clay</b>"), 19, 5, 30, true, QString()});
    f.document.edit().regions.push_back(region(5, {}));
    f.document.edit().regions.push_back(region(2, {}));
    // Regions 5 and 2 both use material 4. The heading lists them in the order of the regions, so
    // 5 comes before 2 and they are not sorted by id.
    f.document.edit().regionMaterialIds = {-1, 4, 4};
    QDialog *materialDialog = f.page.buildRegionSoilDialog(2);
    const QList<QLabel *> labels = materialDialog->findChildren<QLabel *>();
    bool named = false;
    for (const QLabel *label : labels) {
        if (label->text().startsWith(QStringLiteral("Material \"<b>Clay</b>\", used by region(s) 5, 2."))) {
            named = true;
            // The material's name contains tags on purpose. As plain text they appear as typed; a
            // label left to guess the format could turn them into bold type.
            QCOMPARE(label->textFormat(), Qt::PlainText);
        }
    }
    // Without this flag the test would pass when no label matched, since the format check inside
    // the loop would never run.
    QVERIFY(named);
    delete materialDialog;
}

void TestGeometryPage::soilDialogNoSoil() {
    PageFixture f;
    block(f);
    // With -2 there are no soil values to edit, so no dialog is built and the double click answers
    // with a message that says where to go instead.
    f.document.edit().regionMaterialIds = {-2};
    QVERIFY(!f.page.buildRegionSoilDialog(0));
    f.page.onRegionDoubleClicked(0);
    QCOMPARE(
        f.services.status,
        QStringLiteral("This region has no soil (excluded from the analysis). Right click it to choose a material."));
    QMenu *menu = f.page.buildRegionContextMenu(0, &f.page);
    QCOMPARE(menu->objectName(), QStringLiteral("regionMenu"));
    const QList<QAction *> actions = menu->actions();
    QCOMPARE(actions.last()->text(), QStringLiteral("Soil properties..."));
    // The entry stays in the menu but is disabled, in keeping with the dialog that cannot be
    // opened for this region.
    QVERIFY(!actions.last()->isEnabled());
    delete menu;
}

void TestGeometryPage::regionLabelMenu() {
    PageFixture f;
    block(f);
    f.document.edit().regions.push_back(region(2, {}));
    // One entry per region: the first label was never moved, the second has an offset of its own.
    f.document.edit().labelOffsets = {std::nullopt, std::make_pair(1.5, -2.0)};
    // The canvas keeps its own offsets for drawing. They are set to match the document so that the
    // reset can be seen to reach both.
    f.canvas.setLayerLabelOffsets(f.document.state().labelOffsets);
    f.document.takeSnapshotBaseline();
    const auto action = [](QMenu *menu, const char *name) {
        return menu->findChild<QAction *>(QString::fromLatin1(name));
    };
    QMenu *never = f.page.buildRegionLabelContextMenu(0, &f.page);
    QVERIFY(action(never, "regionLabelMove") && action(never, "regionLabelReset"));
    QCOMPARE(never->actions().at(0), action(never, "regionLabelMove"));
    QCOMPARE(never->actions().at(1), action(never, "regionLabelReset"));
    QVERIFY(never->actions().at(2)->isSeparator());
    // The label is where the page put it, so there is nothing to reset, though Move is still
    // offered.
    QVERIFY(!action(never, "regionLabelReset")->isEnabled());
    action(never, "regionLabelMove")->trigger();
    QCOMPARE(f.services.status, QStringLiteral("Move label: click where it goes; Esc leaves it where it was."));
    QCOMPARE(f.services.statusKind, tarvelo::StatusKind::Info);
    delete never;

    QMenu *moved = f.page.buildRegionLabelContextMenu(1, &f.page);
    QAction *reset = action(moved, "regionLabelReset");
    QVERIFY(reset->isEnabled());
    // Clears the offset instead of storing (0, 0), so the label counts as never moved again, in
    // the document and on the canvas alike.
    reset->trigger();
    QVERIFY(!f.document.state().labelOffsets[1].has_value());
    QVERIFY(!f.canvas.scene().regionLabelOffsets[1].has_value());
    QCOMPARE(f.undoStack.text(f.undoStack.count() - 1), QStringLiteral("Reset Label Position"));
    delete moved;
}

// Supplies main() with an application object, which widgets, the clipboard and the event loop
// need. The .moc include after it is required because the Q_OBJECT class is defined in this source
// file and not in a header.
QTEST_MAIN(TestGeometryPage)
#include "tst_geometrypage.moc"
