// The Slip surface page without a window: its groups and widgets in order and its defaults; the
// polyline's points added, typed, deleted, pasted and copied; the shape change; the moment axis
// typed, from a file and under the automatic rule; each edit with its undo step.
#include "../widgets/TestSettings.h"
#include "PageWalk.h"
#include "StepPageFakeServices.h"

#include "document/ProjectDocument.h"
#include "document/QuantityLimits.h"
#include "inputs/CoordinateTables.h"
#include "inputs/SlipSurfacePage.h"
#include "widgets/PreciseSpinBox.h"
#include "widgets/UnchangedNumberDelegate.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QItemSelectionModel>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QTimer>
#include <QUndoStack>
#include <QtTest>

#include <array>
#include <memory>

using namespace pagetest;

namespace {

using Points = std::vector<std::array<double, 2>>;

// What the window does around the page: an edit is signalled with the views standing aside and
// recorded for real; a redraw brings the axis fields that follow the inputs up to date first.
class WindowServices : public StepPageFakeServices {
public:
    // Holds a reference, not a copy, so the document has to outlive these services. Fixture
    // arranges that by declaring its document ahead of them.
    explicit WindowServices(tarvelo::ProjectDocument &document) : document_(document) {}

    // The axis is brought up to date before its label, so the label is worded for the values the
    // fields now show. The pointer is null until Fixture has finished building the page, and a
    // redraw asked for during that construction then skips both refreshes.
    void updateCanvasFromInputs() override {
        StepPageFakeServices::updateCanvasFromInputs();
        if (page) {
            page->refreshAutoAxis();
            page->refreshAxisSourceLabel();
        }
    }
    // Announces the change first and records it second. While the guard is up, Fixture's
    // analysisSettingsChanged handler leaves the page alone, so the page is not refilled in the
    // middle of the edit it is reporting. The inner braces end the guard before the snapshot, and
    // a later undo, which runs with the flag down, does refill the page.
    void commitEdit(tarvelo::ProjectDocument::Parts parts, const QString &stepName) override {
        StepPageFakeServices::commitEdit(parts, stepName);
        {
            const QScopedValueRollback guard(notifyingOwnEdit, true);
            document_.notifyChanged(parts);
        }
        document_.pushSnapshotIfChanged(stepName);
    }
    void reportStatus(tarvelo::StatusKind kind, const QString &text) override {
        StepPageFakeServices::reportStatus(kind, text);
        statusKind = kind;
        status = text;
    }
    void clearStatus() override {
        StepPageFakeServices::clearStatus();
        status.clear();
    }

    // Not owned. Fixture sets it once its page exists.
    tarvelo::SlipSurfacePage *page = nullptr;
    bool notifyingOwnEdit = false;
    // The kind of the last report. clearStatus empties the text but leaves this value, so it means
    // something only while status is not empty.
    tarvelo::StatusKind statusKind = tarvelo::StatusKind::Neutral;
    QString status;

private:
    tarvelo::ProjectDocument &document_;
};

// The page over a document with its undo stack; loading and undo refill the page as the window does.
struct Fixture {
    // Members are built in declaration order: document, undo stack, services, tables, page. The
    // page takes the document and the services, so both must exist before it, and destruction in
    // reverse order removes the page first. The lambdas given to the tables capture this and use
    // services when they are called.
    Fixture()
        : services(document),
          tables(
              nullptr,
              [this](const QString &stepName) { services.commitEdit(tarvelo::ProjectDocument::Section, stepName); },
              [this](tarvelo::StatusKind kind, const QString &text) { services.reportStatus(kind, text); }),
          page(document, services) {
        services.page = &page;
        page.registerXYTables(tables);
        document.setUndoStack(&undoStack);
        // The page is the context object, so the connection ends with it. A change that commitEdit
        // did not announce, such as an undo, reaches refreshFromDocument here; one it did announce
        // is skipped.
        QObject::connect(&document, &tarvelo::ProjectDocument::analysisSettingsChanged, &page, [this] {
            if (!services.notifyingOwnEdit)
                page.refreshFromDocument();
        });
        // The baseline is taken after the case is started, so creating the case is not part of the
        // first edit a test records.
        document.startSingleCase(QStringLiteral("Case 1"));
        document.takeSnapshotBaseline();
    }

    // A polyline (and section points) put in as the state undo comes back to.
    void load(const Points &points, const std::vector<slope_stability::RegionPoint> &section = {}) {
        // Writes straight into the project and then refills the page by hand. The baseline
        // follows, so undo returns to these points, and the events are cleared last so that a test
        // sees just those its own actions cause. Shape and axis are left as they were, which lets
        // a test set them before calling this.
        tarvelo::ProjectState &project = document.edit();
        project.points = section;
        project.analysis.slipSurface.points.clear();
        for (const auto &[x, y] : points)
            project.analysis.slipSurface.points.push_back({x, y});
        page.refreshFromDocument();
        document.takeSnapshotBaseline();
        services.events.clear();
    }

    // Reads the document, not the table, so a test can compare the record and the shown cells
    // separately.
    Points points() const {
        Points out;
        for (const tarvelo::XYPoint &p : document.state().analysis.slipSurface.points)
            out.push_back({p.x, p.y});
        return out;
    }

    // A missing item gives an empty string, so a wrong row count shows up as a failed comparison
    // and not as a crash.
    QString cell(int row, int column) const {
        const QTableWidgetItem *item = page.slipPolylineTable()->item(row, column);
        return item ? item->text() : QString();
    }

    // Setting an item's text raises the table's change signal, as a finished cell edit does. The
    // item has to exist already.
    void type(int row, int column, const QString &text) { page.slipPolylineTable()->item(row, column)->setText(text); }

    // A value typed into an axis field and the edit finished (Enter or the focus leaving).
    void typeAxis(tarvelo::PreciseSpinBox *spin, double value) {
        // setValue alone does not emit editingFinished, and that is the signal that ends an edit,
        // so it is emitted by hand.
        spin->setValue(value);
        Q_EMIT spin->editingFinished();
    }

    // Names the topmost command on the stack, undone or not, because count() includes the undone
    // ones. Read it straight after an edit; after an undo it still gives the name of the step just
    // taken back. With no steps it is empty.
    QString lastStep() const { return undoStack.count() ? undoStack.text(undoStack.count() - 1) : QString(); }

    tarvelo::ProjectDocument document;
    QUndoStack undoStack;
    WindowServices services;
    tarvelo::CoordinateTables tables;
    tarvelo::SlipSurfacePage page;
};

} // namespace

// Needed to carry Points through QFETCH and addColumn. The macro specialises a template of Qt's,
// so it has to stand at global scope, after the unnamed namespace has closed and before the data
// functions use the type.
Q_DECLARE_METATYPE(Points)

class TestSlipSurfacePage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once ahead of the tests. If it fails, Qt Test runs none of them.
    void initTestCase() { QVERIFY(settings_.isValid()); }

    void widgetsInOrder();
    void polylineTableTakesSeveralRows();
    void addPoint_data();
    void addPoint();
    void typingACell_data();
    void typingACell();
    void deleteSelectedRows();
    void pasteAndCopy();
    void shapeChange();
    void axisSourceLabel();
    void autoAxis_data();
    void autoAxis();
    void autoBoxNamesItsSteps();
    void circleOnlyMessage();

private:
    PrivateSettings settings_;
};

void TestSlipSurfacePage::widgetsInOrder() {
    tarvelo::ProjectDocument document;
    StepPageFakeServices services;
    tarvelo::SlipSurfacePage page(document, services);
    // One entry per widget in layout order, with the hidden ones marked. Groups and holders open a
    // level that an "end" line closes: the first pair of "end" lines closes slipPolylineWidget and
    // then the shape group. Moving a widget to another container therefore changes this list even
    // if its place in the order stays the same.
    const QStringList expected = {
        "group \"Slip surface shape\"",
        "combo slipShapeCombo \"Circle (the Trial Circle above)|Polyline (fully specified)\" (hidden)",
        "segments slipShapeSegments \"Circle|Polyline\"",
        "holder slipPolylineWidget (hidden)",
        "table slipPolylineTable \"X (m)|Y (m)\"",
        "label slipPolylineWarning (hidden)",
        "button addSlipPointButton \"Add\"",
        "button deleteSlipPointButton \"Delete\"",
        "link polyline-surface",
        "end",
        "end",
        "group \"Moment axis\"",
        "check axisAutoCheckBox \"Auto (SLOPE/W's rule, per surface)\"",
        "label Axis X (m)",
        "spin slipAxisXSpin",
        "label Axis Y (m)",
        "spin slipAxisYSpin",
        "label axisSourceLabel",
        "end",
        "link after-a-run",
        "label analysisWarningLabel (hidden)",
    };
    QCOMPARE(pagewalk::lines(&page), expected);

    QCOMPARE(pagewalk::toolTipOf(&page, "slipShapeSegments", 0), QStringLiteral("The Trial Circle above"));
    QCOMPARE(pagewalk::toolTipOf(&page, "slipShapeSegments", 1),
             QStringLiteral("A fully specified surface, point by point"));
    QVERIFY(pagewalk::toolTipOf(&page, "axisAutoCheckBox")
                .startsWith("The axis SLOPE/W takes when none is given: on the perpendicular bisector"));
    QCOMPARE(services.topics.at("polyline-surface"),
             std::make_pair(QStringLiteral("A fully specified (polyline) surface"),
                            QStringLiteral("Points left to right, from where the surface leaves the ground to where it "
                                           "returns. Moments are taken about the axis; place it above the sliding "
                                           "mass. Morgenstern-Price and Spencer are reported; Bishop and Fellenius "
                                           "are defined only on a circle. The slice diagram, computation tables, "
                                           "slice details, contours, search and report still work on circles only "
                                           "and say so.")));
    QCOMPARE(services.topics.at("after-a-run").first, QStringLiteral("The notes after a run"));
    QVERIFY(services.topics.at("after-a-run").second.contains("not Rankine's z0 = 2c/(gamma*sqrt(Ka))"));
    QCOMPARE(services.iconsAsked, (QStringList{"add", "delete"}));
    QCOMPARE(services.greyed.size(), 1);
    // Ties the delete button to the polyline table: this is the pair the page handed over for
    // greying while no row is selected.
    QCOMPARE(services.greyed.first(), std::make_pair(page.slipPolylineTable(), page.deleteSlipPointButton()));

    QTableWidget *table = page.slipPolylineTable();
    QCOMPARE(table->rowCount(), 0);
    QCOMPARE(table->minimumHeight(), 100);
    for (int column : {0, 1}) {
        QVERIFY(dynamic_cast<tarvelo::UnchangedNumberDelegate *>(table->itemDelegateForColumn(column)));
        QCOMPARE(table->horizontalHeader()->sectionResizeMode(column), QHeaderView::Stretch);
    }
    QCOMPARE(page.slipPolylineWarning()->styleSheet(), QStringLiteral("color: #a00;"));
    QCOMPARE(page.analysisWarningLabel()->styleSheet(), QStringLiteral("color: #a60;"));
    QVERIFY(page.analysisWarningLabel()->wordWrap() && page.axisSourceLabel()->wordWrap());

    // A new page shows the document's defaults: the circle, the axis typed by hand.
    QCOMPARE(page.slipShapeCombo()->currentIndex(), 0);
    QCOMPARE(page.slipShapeSegments()->currentIndex(), 0);
    QVERIFY(!page.axisAutoCheckBox()->isChecked());
    QCOMPARE(page.slipAxisXSpin()->value(), document.state().analysis.slipSurface.axisX);
    QCOMPARE(page.slipAxisYSpin()->value(), document.state().analysis.slipSurface.axisY);
    QCOMPARE(page.axisSourceLabel()->text(), QStringLiteral("(user)"));
    for (tarvelo::PreciseSpinBox *axis : {page.slipAxisXSpin(), page.slipAxisYSpin()}) {
        QCOMPARE(axis->shownDecimals(), 6);
        QCOMPARE(axis->minimum(), tarvelo::limits::coordinate.min);
        QCOMPARE(axis->maximum(), tarvelo::limits::coordinate.max);
        QCOMPARE(axis->singleStep(), 0.5);
    }
    // Building and filling the page must not look like an edit. An event here would mean that
    // opening the page redraws or records something.
    QVERIFY(services.events.isEmpty());
}

void TestSlipSurfacePage::polylineTableTakesSeveralRows() {
    tarvelo::ProjectDocument document;
    StepPageFakeServices services;
    tarvelo::SlipSurfacePage page(document, services);
    QTableWidget *table = page.slipPolylineTable();
    // The rows hold no items, which is enough because a selection works on model indexes. The
    // second selection adds to the first instead of replacing it, so rows 0 and 2 give a count of
    // 2; selectedRows() counts a row only if it is selected across its columns.
    table->setRowCount(4);
    table->selectRow(0);
    table->selectionModel()->select(table->model()->index(2, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QCOMPARE(table->selectionModel()->selectedRows().size(), 2);
}

void TestSlipSurfacePage::addPoint_data() {
    QTest::addColumn<Points>("before");
    QTest::addColumn<Points>("section");
    QTest::addColumn<Points>("after");
    // The first point at the section's left end and top; each next one 2 m further right.
    QTest::newRow("empty polyline, section -5..40 by 0..12")
        << Points{} << Points{{0, 0}, {40, 0}, {40, 5}, {10, 12}, {-5, 12}, {-5, 3}} << Points{{-5, 12}};
    QTest::newRow("second point") << Points{{-5, 12}} << Points{{-5, 12}, {40, 0}} << Points{{-5, 12}, {-3, 12}};
    QTest::newRow("empty polyline, empty section") << Points{} << Points{} << Points{{0, 0}};
}

void TestSlipSurfacePage::addPoint() {
    QFETCH(Points, before);
    QFETCH(Points, section);
    QFETCH(Points, after);
    Fixture f;
    std::vector<slope_stability::RegionPoint> points;
    // Ids start at 1 and follow the order of the list, since the size is read before the point is
    // added.
    for (const auto &[x, y] : section)
        points.push_back({int(points.size()) + 1, x, y});
    f.load(before, points);
    f.page.addSlipPointButton()->click();
    QCOMPARE(f.points(), after);
    QCOMPARE(f.page.slipPolylineTable()->rowCount(), int(after.size()));
    QCOMPARE(f.cell(int(after.size()) - 1, 0), QString::number(after.back()[0], 'f', 3));
    QCOMPARE(f.lastStep(), QStringLiteral("Add Slip Surface Point"));
    QVERIFY(f.services.events.contains("redraw"));
    // One undo has to bring back the list and the table together; the table is refilled through
    // the document's change signal.
    f.undoStack.undo();
    QCOMPARE(f.points(), before);
    QCOMPARE(f.page.slipPolylineTable()->rowCount(), int(before.size()));
}

void TestSlipSurfacePage::typingACell_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Points>("after");
    QTest::addColumn<QString>("status"); // empty: taken
    const Points three{{0, 0}, {5, 1}, {10, 2}};
    QTest::newRow("y") << 1 << 1 << "1.5" << Points{{0, 0}, {5, 1.5}, {10, 2}} << "";
    // Row 0 goes from x = 0 to x = 7 and passes the point at 5, so it becomes the second row. Its
    // y of 0 travels with it: the points are sorted whole, not column by column.
    QTest::newRow("x past its neighbour re-sorts") << 0 << 0 << "7" << Points{{5, 1}, {7, 0}, {10, 2}} << "";
    QTest::newRow("not a number") << 1 << 0 << "abc" << three << "Slip surface values must be numbers.";
    // 1e9 is a valid number but lies outside the limit of 1e7 that the message names, so it is
    // refused on range and not on syntax.
    QTest::newRow("beyond any section") << 1 << 1 << "1e9" << three
                                        << "Slip surface values must lie within ±10000000 m.";
}

void TestSlipSurfacePage::typingACell() {
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(Points, after);
    QFETCH(QString, status);
    Fixture f;
    f.load({{0, 0}, {5, 1}, {10, 2}});
    // Taken before the edit, because a refused text has to be replaced by exactly what the cell
    // showed earlier.
    const QString shownBefore = f.cell(row, column);
    f.type(row, column, typed);
    QCOMPARE(f.points(), after);
    // The table shows the list as it stands: sorted after an edit, the old value after a refusal.
    for (int r = 0; r < int(after.size()); ++r)
        for (int c = 0; c < 2; ++c)
            QCOMPARE(f.cell(r, c), QString::number(after[std::size_t(r)][std::size_t(c)], 'f', 3));
    QCOMPARE(f.services.status, status);
    if (status.isEmpty()) {
        QCOMPARE(f.lastStep(), QStringLiteral("Edit Slip Surface Point"));
    } else {
        // A refusal must leave no trace beyond the message: no step on the stack and no redraw,
        // which would drop the results for an edit that changed nothing.
        QCOMPARE(f.services.statusKind, tarvelo::StatusKind::Error);
        QCOMPARE(f.cell(row, column), shownBefore);
        QCOMPARE(f.undoStack.count(), 0);
        QVERIFY(!f.services.events.contains("redraw"));
    }
}

void TestSlipSurfacePage::deleteSelectedRows() {
    Fixture f;
    f.load({{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4}});
    QTableWidget *table = f.page.slipPolylineTable();
    // Nothing selected: nothing happens.
    f.page.onDeleteSlipPoint();
    QCOMPARE(f.points().size(), std::size_t(5));
    QVERIFY(f.services.events.isEmpty());

    // Rows 1 and 3: row 3 goes first, so that row 1 still names its point.
    table->selectRow(1);
    table->selectionModel()->select(table->model()->index(3, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    f.page.onDeleteSlipPoint();
    QCOMPARE(f.points(), (Points{{0, 0}, {2, 2}, {4, 4}}));
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(f.lastStep(), QStringLiteral("Delete Slip Surface Point"));
    f.undoStack.undo();
    QCOMPARE(f.points().size(), std::size_t(5));
    QCOMPARE(table->rowCount(), 5);
}

void TestSlipSurfacePage::pasteAndCopy() {
    Fixture f;
    f.load({{2, 2}});
    // The entry exists because Fixture had the page register its table with these
    // CoordinateTables. Paste and copy both work through it.
    const tarvelo::CoordinateTables::XYTable *entry = f.tables.xyTableFor(f.page.slipPolylineTable());
    QVERIFY(entry);
    QCOMPARE(entry->title, QStringLiteral("Slip surface (polyline)"));
    QCOMPARE(entry->columns, 2);

    // Replacing: the pasted rows, sorted by x.
    QApplication::clipboard()->setText(QStringLiteral("5\t0\n1\t0\n"));
    bool replaceAllowed = false;
    // The paste opens a modal dialog and does not return until it is closed. The timer has to be
    // queued beforehand: it fires inside the dialog's own event loop, finds the dialog as the
    // active modal widget and answers it. The finding about the radio button is carried out in a
    // variable and checked after the call returns.
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        auto *replace = dialog->findChild<QRadioButton *>(QStringLiteral("replace"));
        replaceAllowed = replace->isEnabled();
        replace->setChecked(true);
        dialog->accept();
    });
    f.tables.pasteIntoTable(*entry);
    QVERIFY(replaceAllowed);
    QCOMPARE(f.points(), (Points{{1, 0}, {5, 0}}));
    QCOMPARE(f.cell(1, 0), QStringLiteral("5.000"));
    QCOMPARE(f.lastStep(), QStringLiteral("Paste Coordinates"));

    // Appending: among the rows there, in x order.
    QApplication::clipboard()->setText(QStringLiteral("3;0.1\n"));
    // Accepting without touching the choice appends. The row uses a semicolon where the earlier
    // text used tabs; both are taken as separators. x = 3 then lands between 1 and 5.
    QTimer::singleShot(0, this, [] { qobject_cast<QDialog *>(QApplication::activeModalWidget())->accept(); });
    f.tables.pasteIntoTable(*entry);
    QCOMPARE(f.points(), (Points{{1, 0}, {3, 0.1}, {5, 0}}));

    f.tables.copyTableRows(*entry);
    // The copy carries a heading line and the stored values, 0.1 and not the 0.100 of the cell,
    // separated by tabs with a newline after the last row.
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("X (m)\tY (m)\n1\t0\n3\t0.1\n5\t0\n"));
    // Each paste was one step, so two undos lead back to the single point loaded at the start.
    f.undoStack.undo();
    f.undoStack.undo();
    QCOMPARE(f.points(), (Points{{2, 2}}));
    QCOMPARE(f.page.slipPolylineTable()->rowCount(), 1);
}

void TestSlipSurfacePage::shapeChange() {
    Fixture f;
    f.load({{1, 1}});
    pagewalk::clickSegment(f.page.slipShapeSegments(), 1);
    QVERIFY(f.page.isPolylineSurface());
    QCOMPARE(f.document.state().analysis.slipSurface.shape, tarvelo::SlipSurfaceSettings::Polyline);
    // The pages that follow the shape, the direction line, the old results gone, then the redraw
    // and the step.
    QCOMPARE(f.services.events, (QStringList{"shape ui", "direction line", "results cleared", "redraw",
                                             "commit Change Slip Surface Shape"}));
    QCOMPARE(f.lastStep(), QStringLiteral("Change Slip Surface Shape"));
    QVERIFY(!f.page.slipPolylineWidget()->isHidden());
    // One point is too few to analyse.
    QVERIFY(!f.page.slipPolylineWarning()->isHidden());
    QCOMPARE(f.page.slipPolylineWarning()->text(),
             QStringLiteral("A polyline slip surface needs at least 2 points; with 1 there is nothing to analyse."));
    f.page.addSlipPointButton()->click();
    QVERIFY(f.page.slipPolylineWarning()->isHidden());

    // The first undo takes back the added point, the second the shape. One point is then left in
    // the list, yet the warning is hidden because it concerns a polyline and the shape is the
    // circle again.
    f.undoStack.undo();
    f.undoStack.undo();
    QCOMPARE(f.page.slipShapeCombo()->currentIndex(), 0);
    QCOMPARE(f.page.slipShapeSegments()->currentIndex(), 0);
    QVERIFY(f.page.slipPolylineWidget()->isHidden());
    QVERIFY(f.page.slipPolylineWarning()->isHidden());
}

void TestSlipSurfacePage::axisSourceLabel() {
    Fixture f;
    tarvelo::SlipSurfaceSettings &slip = f.document.edit().analysis.slipSurface;
    // A case read from an imported analysis: the fields still hold the file's axis.
    slip.axisX = 2.0;
    slip.axisY = 3.0;
    // The file's x differs from the field's by 1e-10, far below the six decimals the field shows.
    // The two must still count as the same axis, so the comparison behind axisIsFromFile cannot be
    // an exact one.
    slip.axisFromFile = tarvelo::XYPoint{2.0 + 1e-10, 3.0};
    f.load({});
    QVERIFY(f.page.axisIsFromFile());
    QCOMPARE(f.page.axisSourceLabel()->text(),
             QStringLiteral("(from the file): the axis point of the imported analysis"));

    // Another value typed: the user's, recorded as its own step.
    f.typeAxis(f.page.slipAxisXSpin(), 4.0);
    QCOMPARE(f.document.state().analysis.slipSurface.axisX, 4.0);
    QVERIFY(!f.page.axisIsFromFile());
    QCOMPARE(f.page.axisSourceLabel()->text(), QStringLiteral("(user)"));
    QCOMPARE(f.lastStep(), QStringLiteral("Edit Slip Surface Axis"));
    // Finishing again without a change neither redraws (which would drop the results) nor records.
    f.services.events.clear();
    Q_EMIT f.page.slipAxisYSpin()->editingFinished();
    QVERIFY(f.services.events.isEmpty());
    QCOMPARE(f.undoStack.count(), 1);

    // The step restores the old x, and the label returns to the file's wording with it, because
    // that wording depends on whether the fields match axisFromFile.
    f.undoStack.undo();
    QCOMPARE(f.page.slipAxisXSpin()->value(), 2.0);
    QCOMPARE(f.page.axisSourceLabel()->text(),
             QStringLiteral("(from the file): the axis point of the imported analysis"));
}

void TestSlipSurfacePage::autoAxis_data() {
    QTest::addColumn<int>("shape");
    QTest::addColumn<int>("method");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<bool>("answered"); // the runs give an axis
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<double>("axisX"); // the fields afterwards (the axis was 15, 30)
    QTest::addColumn<QString>("source");
    const QString rule = QStringLiteral("(auto, per surface): on the entry-exit chord's perpendicular bisector, a "
                                        "quarter of its height above the higher end");
    const int circle = tarvelo::SlipSurfaceSettings::Circle;
    const int polyline = tarvelo::SlipSurfaceSettings::Polyline;
    const int grid = tarvelo::SearchSettings::GridSearch;
    const int block = tarvelo::SearchSettings::BlockSearch;
    // The rows separate three things: whether Auto is ticked, whether it is in effect, and whether
    // it yields numbers. With the circle and the grid it is ticked without effect, so the fields
    // stay editable. With the block search it is in effect, but the fields keep 15 because each
    // surface has its own axis. With a polyline the answer 7 replaces 15, or 15 stays if there is
    // no answer.
    QTest::newRow("Auto off") << polyline << grid << false << true << true << 15.0 << "(user)";
    QTest::newRow("Auto with the circle and Grid Search") << circle << grid << true << true << true << 15.0 << "(user)";
    QTest::newRow("Auto with the polyline") << polyline << grid << true << true << false << 7.0 << rule;
    QTest::newRow("Auto with a polyline that gives no axis")
        << polyline << grid << true << false << false << 15.0 << rule;
    QTest::newRow("Auto with the block search") << circle << block << true << true << false << 15.0 << rule;
}

void TestSlipSurfacePage::autoAxis() {
    QFETCH(int, shape);
    QFETCH(int, method);
    QFETCH(bool, ticked);
    QFETCH(bool, answered);
    QFETCH(bool, enabled);
    QFETCH(double, axisX);
    QFETCH(QString, source);
    Fixture f;
    tarvelo::AnalysisSettings &analysis = f.document.edit().analysis;
    analysis.slipSurface.shape = tarvelo::SlipSurfaceSettings::Shape(shape);
    analysis.slipSurface.axisAuto = ticked;
    analysis.slipSurface.axisX = 15.0;
    analysis.slipSurface.axisY = 30.0;
    analysis.search.method = method;
    f.load({{0, 10}, {10, 0}});
    // Given after load, so the axis is taken over by the redraw below and not while the page is
    // being filled. The events were cleared by load too, so a question to the runs found later
    // belongs to that redraw.
    if (answered)
        f.services.autoAxis = std::make_pair(7.0, 9.0);

    f.services.updateCanvasFromInputs();
    QCOMPARE(f.page.slipAxisXSpin()->isEnabled(), enabled);
    QCOMPARE(f.page.slipAxisYSpin()->isEnabled(), enabled);
    QCOMPARE(f.page.slipAxisXSpin()->value(), axisX);
    // The record follows the fields: the analysis takes the axis shown.
    QCOMPARE(f.document.state().analysis.slipSurface.axisX, axisX);
    QCOMPARE(f.page.axisAutoInEffect(), source != QLatin1String("(user)"));
    QCOMPARE(f.page.axisSourceLabel()->text(), source);
    // The runs are asked only where the rule gives the polyline's axis.
    QCOMPARE(f.services.events.contains("auto axis asked"), ticked && shape == tarvelo::SlipSurfaceSettings::Polyline);
}

void TestSlipSurfacePage::autoBoxNamesItsSteps() {
    Fixture f;
    f.page.axisAutoCheckBox()->setChecked(true);
    QVERIFY(f.document.state().analysis.slipSurface.axisAuto);
    f.page.axisAutoCheckBox()->setChecked(false);
    // One box gives two step names, chosen by the state it changes to. Each toggle redraws once
    // and records once, and a single undo goes back from manual to ticked.
    QCOMPARE(f.undoStack.count(), 2);
    QCOMPARE(f.undoStack.text(0), QStringLiteral("Auto Moment Axis"));
    QCOMPARE(f.undoStack.text(1), QStringLiteral("Manual Moment Axis"));
    QCOMPARE(f.services.events.count("redraw"), 2);
    f.undoStack.undo();
    QVERIFY(f.page.axisAutoCheckBox()->isChecked());
}

void TestSlipSurfacePage::circleOnlyMessage() {
    tarvelo::ProjectDocument document;
    StepPageFakeServices services;
    tarvelo::SlipSurfacePage page(document, services);
    // The caller's feature name opens the sentence, so it must be worded as its subject.
    QCOMPARE(page.polylineNotSupportedMessage(QStringLiteral("The Bishop table")),
             QStringLiteral("The Bishop table is not available yet for a polyline slip surface: it works from the "
                            "trial circle, which is not the surface being analysed. Switch Slip Surface Shape to "
                            "Circle to use it."));
}

QTEST_MAIN(TestSlipSurfacePage)
#include "tst_slipsurfacepage.moc"
