// The Water page without a window, with the section editor that draws, moves and deletes the
// water table and the crack line on the canvas: the pore-pressure condition and ru, the water
// table typed, pasted, drawn, moved and deleted, the crack line and its water, each edit with the
// undo step it records.
#include "SectionEditorFixture.h"

#include "document/NewProject.h"
#include "inputs/CoordinateTables.h"
#include "inputs/SlipSurfacePage.h"
#include "inputs/WaterLineDialog.h"
#include "inputs/WaterPage.h"
#include "widgets/SegmentedControl.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>
#include <QtMath>
#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>

namespace {

using Points = std::vector<std::pair<double, double>>;

// What the window does for the page: the editor's tools, its undo steps and status line. The
// help links and the Delete rule are recorded as given.
class Services : public tarvelo::WaterPageServices {
public:
    // Keeps a reference, so the editor harness must outlive the services; Fixture declares e first
    // for that reason.
    explicit Services(fixture::Editor &editor) : e(editor) {}

    // The arrow is an operator of the fixture itself, since e is a reference and not a pointer.
    // The dot reaches the harness's own members, such as canvas, document and statusLine. The
    // page's requests run the real section editor this way and are not merely noted down.
    void updateCanvasFromInputs() override { e->updateCanvasFromInputs(); }
    void redrawKeepingResults() override { e->redrawKeepingResults(); }
    void onDrawWaterTableClicked() override { e->onDrawWaterTableClicked(); }
    void onDrawTensionCrackClicked() override { e->onDrawTensionCrackClicked(); }
    void onFinishTensionCrack() override { e->onFinishTensionCrack(); }
    void onCancelDrawTensionCrack() override { e->onCancelDrawTensionCrack(); }
    bool drawingCrackLine() const override { return e->drawingCrackLine(); }
    std::vector<std::pair<double, double>> groundProfile() const override {
        return e.canvas.scene().groundProfile.value();
    }
    // Kept in the list and also passed on, so a test can check both what the page sent and what
    // the canvas holds. A cancelled dialog has to end with an empty line in both.
    void setWaterLinePreview(const std::vector<std::pair<double, double>> &line) override {
        previews.push_back(line);
        e.canvas.setWaterLinePreview(line);
    }
    // Moving the focus to the canvas takes it from a field that is being typed in. A spin box
    // losing the focus emits editingFinished, and that records the typed value before the next
    // action starts.
    void commitPendingEdits() override { e.canvas.setFocus(); }
    // As the window does: the note takes the status line.
    void invalidateCachedResults(const QString &note) override {
        notes << note;
        geometry_edit::report(&e.statusLine, tarvelo::StatusKind::Neutral, note);
    }
    void updateSliceDiagram() override { ++sliceDiagramUpdates; }
    // Gives the three outcomes a caller has to handle: slices, an empty list when the circle
    // misses the section, and an exception when the section cannot be cut. The error text wins if
    // both it and slices are set.
    std::vector<slope_stability::Slice> trialCircleSlices() const override {
        if (!slicingError.empty())
            throw std::invalid_argument(slicingError);
        return slices;
    }
    // Goes through the harness's services, which hold the notifyingOwnEdit flag that Fixture's
    // waterChanged handler reads.
    void commitEdit(tarvelo::ProjectDocument::Parts parts, const QString &stepName) override {
        e.services.commitEdit(parts, stepName);
    }
    void pushSnapshotIfChanged(const QString &stepName) override { e.document.pushSnapshotIfChanged(stepName); }
    void reportStatus(tarvelo::StatusKind kind, const QString &text) override {
        geometry_edit::report(&e.statusLine, kind, text);
    }
    void clearStatus() override { e.statusLine.clear(); }
    QIcon barIcon(const QString &) const override { return {}; }
    // The body is read from the label's text, so the label has to be filled before it is handed
    // over. The shared object name is what the layout walk reports as "helpLink" for each topic.
    void helpTopic(QLabel *label, const QString &id, const QString &title) override {
        topics << QStringList{id, title, label->text()};
        label->setObjectName(QStringLiteral("helpLink"));
    }
    // Does the greying for real, unlike a pure recorder. The button is the context object, so the
    // connection ends with it. The first call to check sets the state at the start, as no signal
    // has come yet. The connection belongs to the selection model the table has now; a table given
    // another model would need a new one.
    void greyUntilSelected(QAbstractItemView *table, QPushButton *deleteButton, const QString &) override {
        const auto check = [table, deleteButton] {
            deleteButton->setEnabled(table->selectionModel() && table->selectionModel()->hasSelection());
        };
        QObject::connect(table->selectionModel(), &QItemSelectionModel::selectionChanged, deleteButton, check);
        check();
    }

    fixture::Editor &e;
    QList<QStringList> topics;    // id, title, body
    std::vector<Points> previews; // every preview the page put on the canvas, in order
    QStringList notes;            // every note the page left in place of the results
    int sliceDiagramUpdates = 0;
    std::vector<slope_stability::Slice> slices; // the trial circle's, as the window would cut it
    std::string slicingError;                   // thrown by trialCircleSlices when not empty
};

struct Fixture {
    // Built in the order e, services, tables, page: the page takes the other three, so it must
    // come last, and it is destroyed first. The paste callback passes no parts, just the step's
    // name.
    Fixture()
        : services(e),
          tables(
              nullptr, [this](const QString &step) { services.commitEdit({}, step); },
              [this](tarvelo::StatusKind kind, const QString &text) { services.reportStatus(kind, text); }),
          page(e.document, services, tables) {
        // The editor tells the page when crack drawing starts or ends and how many points are
        // clicked. The page swaps its buttons and counts the points from these two signals.
        QObject::connect(e.editor.get(), &tarvelo::SectionEditor::drawingCrackLineChanged, &page,
                         &tarvelo::WaterPage::showCrackLineDrawing);
        QObject::connect(e.editor.get(), &tarvelo::SectionEditor::crackLinePointsChanged, &page,
                         &tarvelo::WaterPage::showCrackLinePointCount);
        // A change from outside, such as an undo or a load, redraws the canvas. The flag keeps an
        // edit's own announcement from starting a second redraw while the edit is still under way.
        QObject::connect(&e.document, &tarvelo::ProjectDocument::waterChanged, e.editor.get(), [this] {
            if (!e.services.notifyingOwnEdit)
                e->updateCanvasFromInputs();
        });
    }

    // Stops the whole program, naming the widget, if it is missing or of another type. Callers can
    // therefore use the result without checking for null.
    template <typename T> T *find(const char *name) const {
        T *widget = page.findChild<T *>(QString::fromLatin1(name));
        if (!widget)
            qFatal("no widget %s", name);
        return widget;
    }
    const tarvelo::WaterInputs &water() const { return e.state().water; }
    const tarvelo::TensionCrackInputs &crack() const { return e.state().tensionCrack; }
    // Gives the topmost command, undone or not, since count() includes undone ones. It names the
    // latest edit only as long as no undo has followed it.
    QString lastStep() const { return e.undoStack.count() ? e.undoStack.text(e.undoStack.count() - 1) : QString(); }
    // The state the test starts from is the one undo comes back to.
    void baseline() { e.document.takeSnapshotBaseline(); }
    void undo() { e.undoStack.undo(); }
    // Sends section coordinates straight to the editor, so no test depends on the canvas's scale
    // or on a mouse position.
    void click(double x, double y) { Q_EMIT e.canvas.pointClicked(x, y); }
    void finishDrawing() { Q_EMIT e.canvas.drawingFinishRequested(); }
    // Puts the points and the matching condition in behind the page's back, announces them, and
    // makes the outcome the baseline. Nothing is pushed onto the undo stack, which is why a test
    // can afterwards expect a count of 0 for a refused edit.
    void setWaterTable(const Points &points) {
        e.edit().water.waterTablePoints = points;
        e.edit().water.mode = tarvelo::PorePressureMode::WaterTable;
        e.document.notifyChanged(tarvelo::ProjectDocument::Water);
        baseline();
    }
    // Changing an item's text raises the table's change signal, like a finished cell edit. The
    // item must exist, and a text equal to the present one raises nothing.
    void typeInto(QTableWidget *table, int row, int column, const QString &text) {
        table->item(row, column)->setText(text);
    }
    // Finishing an edit of a spin box, as Enter does.
    static void finishEdit(QDoubleSpinBox *spin, double value) {
        // setValue does not emit editingFinished, and the page records its steps on that signal,
        // so it is sent by hand after the value is in.
        spin->setValue(value);
        Q_EMIT spin->editingFinished();
    }

    // The order of these four matters: each is built from those above it.
    fixture::Editor e;
    Services services;
    tarvelo::CoordinateTables tables;
    tarvelo::WaterPage page;
};

// Reads back the shown text, so values come rounded to the decimals of the cells. Comparing with
// exact points works for the short numbers used in these tests; a computed coordinate needs a
// tolerance. A cell that is not a number would read as 0.
Points tableRows(const QTableWidget *table) {
    Points rows;
    for (int r = 0; r < table->rowCount(); ++r)
        rows.emplace_back(table->item(r, 0)->text().toDouble(), table->item(r, 1)->text().toDouble());
    return rows;
}

// The widgets of a layout in the order the user sees them: groups, plain widgets and stacked
// pages are walked into, every other widget is one entry. An entry is the object name, or the
// class and text of a widget without one.
void walk(QLayout *layout, QStringList &out);

void walkWidget(QWidget *widget, QStringList &out) {
    if (!widget)
        return;
    // The object name comes first. Without one, the class and, for a label, its text stand in, so
    // an unnamed label still has a recognisable entry. Hidden widgets are listed too, since
    // nothing here asks about visibility.
    QString entry = widget->objectName();
    if (entry.isEmpty()) {
        QString text;
        if (auto *label = qobject_cast<QLabel *>(widget))
            text = label->text();
        entry = QStringLiteral("<%1:%2>").arg(QString::fromLatin1(widget->metaObject()->className()), text);
    }
    out << entry;
    // Goes through each page of the stack, not just the current one, and returns so that the pages
    // are not listed a second time through the stack's layout.
    if (auto *stack = qobject_cast<QStackedWidget *>(widget)) {
        for (int i = 0; i < stack->count(); ++i)
            walkWidget(stack->widget(i), out);
        return;
    }
    // The class name has to be exactly QWidget. A class derived from it, such as the segmented
    // control, thus counts as one widget, and its inner buttons stay out of the list.
    const bool container = qobject_cast<QGroupBox *>(widget) ||
                           QByteArray(widget->metaObject()->className()) == QByteArrayLiteral("QWidget");
    if (container && widget->layout())
        walk(widget->layout(), out);
}

// A spacer has neither widget nor layout and adds nothing. Null is accepted because a form row may
// lack its label or its field.
void walkItem(QLayoutItem *item, QStringList &out) {
    if (!item)
        return;
    if (item->widget())
        walkWidget(item->widget(), out);
    else if (item->layout())
        walk(item->layout(), out);
}

void walk(QLayout *layout, QStringList &out) {
    // A form is read by row and role, because the plain item index of a QFormLayout need not
    // follow the rows on screen. The label goes before its field. A spanning row is taken once and
    // the loop moves on, as asking for its label and field would list it again.
    if (auto *form = qobject_cast<QFormLayout *>(layout)) {
        for (int row = 0; row < form->rowCount(); ++row) {
            // A row that spans both columns answers for either role.
            QLayoutItem *spanning = form->itemAt(row, QFormLayout::SpanningRole);
            if (spanning) {
                walkItem(spanning, out);
                continue;
            }
            walkItem(form->itemAt(row, QFormLayout::LabelRole), out);
            walkItem(form->itemAt(row, QFormLayout::FieldRole), out);
        }
        return;
    }
    for (int i = 0; i < layout->count(); ++i)
        walkItem(layout->itemAt(i), out);
}

// A section from y = 0 to `top`: a slope falling from the crest at x = 20 to the toe at x = 40.
void loadSlope(fixture::Editor &e, double top) {
    // The base lies at y = 0, so `top` is also the height of the section. With 20 the face drops
    // 15 m over 20 m, from (20, 20) to (40, 5); with 10 it drops 5 m over the same length.
    fixture::load(e, {{1, 0, 0}, {2, 60, 0}, {3, 60, 5}, {4, 40, 5}, {5, 20, top}, {6, 0, top}},
                  {{1, {1, 2, 3, 4, 5, 6}, 19, 10, 30, true, std::nullopt}});
}

// Runs the command; `act` gets the dialog once it is open and closes it.
void runGenerate(Fixture &f, const std::function<void(WaterLineDialog &)> &act) {
    // onGenerateWaterLine blocks in the dialog's event loop, so the timer is queued first and
    // fires inside that loop. `act` has to close the dialog or the call never returns. The
    // callback is copied into the timer; what it captures by reference is still alive because this
    // function waits.
    QTimer::singleShot(0, [act] {
        auto *dialog = qobject_cast<WaterLineDialog *>(QApplication::activeModalWidget());
        QVERIFY(dialog);
        act(*dialog);
    });
    f.page.onGenerateWaterLine();
}

// Returns a copy, so the levels can be checked after the dialog has gone.
tarvelo::WaterLevels offeredBy(const WaterLineDialog &dialog) {
    return dialog.levels();
}

} // namespace

class TestWaterPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before the tests; a failure here keeps Qt Test from running them.
    void initTestCase() { QVERIFY(settings_.isValid()); }
    // Qt Test calls this before each test function and before each row of a data-driven one. Each
    // row therefore starts with a fresh document, an empty undo stack and a new page, and cleanup
    // drops them before the next.
    void init() { f_ = std::make_unique<Fixture>(); }
    void cleanup() { f_.reset(); }

    void widgetsInOrder();
    void generateWaterLineOffersTheLevels();
    void generateWaterLineReplacesTheTableInOneStep();
    void generateWaterLineCancelLeavesNoPreview();
    void generateWaterLineNeedsASection();
    void widgetSettings_data();
    void widgetSettings();
    void helpTopics();
    void conditionPairAndPages_data();
    void conditionPairAndPages();
    void conditionFromCodeMovesTheSegmentsOnly();
    void ruByLayerStartsFromTheSingleRu();
    void ruTableEdits_data();
    void ruTableEdits();
    void ruFieldsFollowCustomAndNoSoil();
    void ruTableSurvivesRedraws();
    void parameterFieldsRecordEditParameters_data();
    void parameterFieldsRecordEditParameters();
    void poreWaterOffMessage();
    void waterTableTyped_data();
    void waterTableTyped();
    void waterTableAddAndDelete();
    void waterTableWarning();
    void waterTablePasteAndCopy();
    void waterTableDrawn();
    void waterTableDrawingRefusals();
    void waterTableMovedOnTheSection();
    void waterTableDeletedOnTheSection();
    void canvasShowsWaterOnlyWhileInForce();
    void crackLineDrawn_data();
    void crackLineDrawn();
    void crackLineDrawingButtonsAndRefusal();
    void crackLineEnablesItselfAndEndsTheAngleRule();
    void crackLineOnTheSection();
    void crackSettingsExclusive();
    void crackSettingsDropTheResults();
    void suggestedCrackAngle_data();
    void suggestedCrackAngle();
    void crackPanelFollowsTheInputs();
    void drawingToolsExcludeEachOther();
    void loadedProjectReachesThePage();

private:
    PrivateSettings settings_;
    std::unique_ptr<Fixture> f_;
};

// ---------------------------------------------------------------------------------------------
// The widgets

void TestWaterPage::widgetsInOrder() {
    QStringList shown;
    // Walks the layout and not the list of children, so the entries follow the order on screen.
    // The three pages of porePressureStack appear one after another although the page shows one at
    // a time, and the four crack buttons are listed whether shown or hidden.
    walk(f_->page.layout(), shown);
    const QStringList expected = {
        QStringLiteral("porePressureGroup"),
        QStringLiteral("<QLabel:Condition>"),
        QStringLiteral("porePressureModeCombo"),
        QStringLiteral("porePressureSegments"),
        QStringLiteral("porePressureStack"),
        QStringLiteral("porePressureDryPage"),
        QStringLiteral("porePressureWaterTablePage"),
        QStringLiteral("waterTableWidget"),
        QStringLiteral("waterTablePointsGroup"),
        QStringLiteral("waterTableTable"),
        QStringLiteral("waterTableWarning"),
        QStringLiteral("waterPointsAdd"),
        QStringLiteral("drawWaterTableButton"),
        QStringLiteral("waterPointsDelete"),
        QStringLiteral("helpLink"),
        QStringLiteral("ruInputs"),
        QStringLiteral("ruModeCombo"),
        QStringLiteral("ruLabel"),
        QStringLiteral("ruSpin"),
        QStringLiteral("ruTable"),
        QStringLiteral("generateWaterLineButton"),
        QStringLiteral("<QLabel:Unit weight of water (kN/m3,\nall cases)>"),
        QStringLiteral("gammaW"),
        QStringLiteral("tensionCrackGroup"),
        QStringLiteral("tensionCrackEnabledCheckBox"),
        QStringLiteral("crackLineLabel"),
        QStringLiteral("drawCrackButton"),
        QStringLiteral("clearCrackButton"),
        QStringLiteral("finishCrackButton"),
        QStringLiteral("cancelCrackButton"),
        QStringLiteral("<QLabel:Crack filled with water (0-1)>"),
        QStringLiteral("crackWaterFraction"),
        QStringLiteral("<QLabel:Legacy: water depth in crack (m)>"),
        QStringLiteral("crackWaterDepthLegacy"),
        QStringLiteral("helpLink"),
        QStringLiteral("crackAngleCheckBox"),
        QStringLiteral("crackAngleSpin"),
        QStringLiteral("<QLabel:deg from horizontal>"),
        QStringLiteral("crackAngleSuggestButton"),
        QStringLiteral("helpLink"),
    };
    QCOMPARE(shown, expected);
}

void TestWaterPage::widgetSettings_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("property");
    QTest::addColumn<QVariant>("value");
    // Builds the row's tag from widget and property, for example "gammaW minimum", so a failure
    // names the field without further searching.
    const auto row = [](const char *name, const char *property, const QVariant &value) {
        QTest::addRow("%s %s", name, property) << QString::fromLatin1(name) << QString::fromLatin1(property) << value;
    };
    row("porePressureGroup", "title", QStringLiteral("Pore pressure"));
    row("porePressureModeCombo", "currentIndex", 0);
    row("generateWaterLineButton", "text", QStringLiteral("Generate water line..."));
    row("generateWaterLineButton", "toolTip",
        QStringLiteral("Make the water table from HWL, NWL or LWL, or rapid drawdown down the slope face. Sets the "
                       "condition to Water table."));
    // The five lists use the same order as the property names, and k picks the matching entry from
    // each. For "decimals" k is 3, so gammaW is expected to show 3 decimals and crackAngleSpin 1.
    // A property added to the loop needs a value at the same place in the five lists and in the
    // list k is looked up in.
    for (const char *property : {"minimum", "maximum", "value", "decimals", "singleStep"}) {
        const QVariantList gamma = {1.0, 20.0, 9.807, 3, 0.01};
        const QVariantList ru = {0.0, 1.0, 0.0, 2, 0.05};
        const QVariantList fraction = {0.0, 1.0, 0.0, 2, 0.05};
        const QVariantList legacy = {0.0, 1000.0, 0.0, 2, 0.1};
        const QVariantList angle = {1.0, 89.0, 60.0, 1, 1.0};
        const int k = QStringList{"minimum", "maximum", "value", "decimals", "singleStep"}.indexOf(property);
        row("gammaW", property, gamma[k]);
        row("ruSpin", property, ru[k]);
        row("crackWaterFraction", property, fraction[k]);
        row("crackWaterDepthLegacy", property, legacy[k]);
        row("crackAngleSpin", property, angle[k]);
    }
    row("gammaW", "toolTip",
        QStringLiteral("Unit weight of water, kN/m3. A project value: every case uses it, for\nthe pore pressures, "
                       "free water and water in a tension crack.\n9.807 is SLOPE/W's default and this program's."));
    row("ruModeCombo", "toolTip",
        QStringLiteral("Average ru: one ru for the whole section.\nru by soil layer: each material its own ru, taken "
                       "where the\nslice base is (u = ru x the total vertical stress there)."));
    row("ruModeCombo", "minimumContentsLength", 12);
    row("ruLabel", "text", QStringLiteral("ru coefficient"));
    row("ruTable", "minimumHeight", 90);
    row("ruTable", "rowCount", 0);
    row("waterTablePointsGroup", "title", QStringLiteral("Water table points"));
    row("waterTableTable", "minimumHeight", 100);
    row("waterTableWarning", "styleSheet", QStringLiteral("color: #a00;"));
    row("waterPointsAdd", "text", QStringLiteral("Add"));
    row("drawWaterTableButton", "text", QStringLiteral("Draw"));
    row("waterPointsDelete", "text", QStringLiteral("Delete"));
    row("waterPointsDelete", "enabled", false);
    row("tensionCrackGroup", "title", QStringLiteral("Tension crack"));
    row("tensionCrackEnabledCheckBox", "text", QStringLiteral("Enable tension crack"));
    row("tensionCrackEnabledCheckBox", "checked", false);
    row("drawCrackButton", "text", QStringLiteral("Draw"));
    row("clearCrackButton", "text", QStringLiteral("Clear"));
    row("finishCrackButton", "text", QStringLiteral("Finish (>=2 points)"));
    row("cancelCrackButton", "text", QStringLiteral("Cancel drawing"));
    row("crackWaterFraction", "toolTip",
        QStringLiteral("How full of water the crack is, as a fraction of its own depth: 0 = dry, 1 = full to the "
                       "ground surface. The crack's depth differs on every trial circle, so this is what \"full\" "
                       "means on all of them (SLOPE/W's Percent Filled with Water)."));
    row("crackWaterDepthLegacy", "toolTip",
        QStringLiteral("From a project saved before 28 Sep 2026: a FIXED water depth in metres, used only while the "
                       "fraction above is 0. Set a fraction to replace it."));
    row("crackAngleCheckBox", "text", QStringLiteral("Instead, crack where the base\nis steeper than:"));
    row("crackAngleCheckBox", "checked", false);
    row("crackAngleSuggestButton", "text", QStringLiteral("45 + phi'/2"));
    row("crackAngleSuggestButton", "toolTip",
        QStringLiteral("Fill in the active earth pressure inclination for the soil the slip surface enters, which "
                       "the manual gives as the guide value."));
}

void TestWaterPage::widgetSettings() {
    QFETCH(QString, name);
    QFETCH(QString, property);
    QFETCH(QVariant, value);
    QWidget *widget = f_->page.findChild<QWidget *>(name);
    QVERIFY(widget);
    // An unknown property name gives an invalid QVariant and not an error, so the check after it
    // catches a misspelt row before the values are compared.
    const QVariant shown = widget->property(property.toLatin1().constData());
    QVERIFY2(shown.isValid(), qPrintable(property));
    // Doubles are compared as numbers, where QCOMPARE allows for rounding. Integers, booleans and
    // texts are compared by their string form, so a row may hold them in whichever type is handy.
    if (value.typeId() == QMetaType::Double)
        QCOMPARE(shown.toDouble(), value.toDouble());
    else
        QCOMPARE(shown.toString(), value.toString());
}

void TestWaterPage::helpTopics() {
    const QList<QStringList> &topics = f_->services.topics;
    QCOMPARE(topics.size(), 3);
    // The topics are read by position, so their order of registration is part of the test: water
    // table, crack line, crack angle. mid(0, 2) takes the id and the title and leaves the body for
    // a separate check.
    QCOMPARE(topics[0].mid(0, 2), (QStringList{"water-table", "The water table"}));
    QCOMPARE(topics[0][2],
             QStringLiteral("At least 2 points, listing the water surface elevation left to right. A point ABOVE the "
                            "ground line means ponded/free water there (shown filled blue on the section); it adds "
                            "both pore pressure AND a surcharge weight. Below ground is a normal water table (pore "
                            "pressure only). Drag points directly on the section too."));
    QCOMPARE(topics[1].mid(0, 2), (QStringList{"tension-crack", "Tension crack line"}));
    QVERIFY(topics[1][2].contains(QStringLiteral("first meets the line")));
    QCOMPARE(topics[2].mid(0, 2), (QStringList{"crack-angle", "Tension crack by base angle"}));
    QVERIFY(topics[2][2].contains(QStringLiteral("0.52 with the rule off and 0.59 with it on")));
    // The segments and the combo hold the same three conditions.
    auto *segments = f_->find<tarvelo::SegmentedControl>("porePressureSegments");
    // The count and the texts matter because segment and combo are matched by index alone: 0 dry,
    // 1 water table, 2 ru. An entry put into one but not the other would select the wrong
    // condition.
    QCOMPARE(segments->count(), 3);
    QCOMPARE(segments->segmentText(1), QStringLiteral("Water table"));
    const auto *combo = f_->find<QComboBox>("porePressureModeCombo");
    QCOMPARE(combo->itemText(2), QStringLiteral("Constant ru coefficient"));
    QVERIFY(combo->isHidden());
}

// ---------------------------------------------------------------------------------------------
// The condition and ru

void TestWaterPage::conditionPairAndPages_data() {
    QTest::addColumn<int>("segment");
    QTest::addColumn<QString>("shownPage");
    QTest::newRow("water table") << 1 << "porePressureWaterTablePage";
    QTest::newRow("ru") << 2 << "ruInputs";
    QTest::newRow("dry") << 0 << "porePressureDryPage";
}

void TestWaterPage::conditionPairAndPages() {
    QFETCH(int, segment);
    QFETCH(QString, shownPage);
    Fixture &f = *f_;
    // Start from another condition, so that each row is a change.
    f.e.edit().water.mode = segment == 0 ? tarvelo::PorePressureMode::Ru : tarvelo::PorePressureMode::Dry;
    f.e.document.notifyChanged(tarvelo::ProjectDocument::Water);
    f.baseline();
    const tarvelo::PorePressureMode before = f.water().mode;

    auto *segments = f.find<tarvelo::SegmentedControl>("porePressureSegments");
    segments->setCurrentIndex(segment);
    QCOMPARE(f.find<QComboBox>("porePressureModeCombo")->currentIndex(), segment);
    // The condition's enum value, the combo's index and the segment's index are the same number.
    // Reordering the enum would break the page unless the choices moved with it.
    QCOMPARE(static_cast<int>(f.water().mode), segment);
    auto *stack = f.find<QStackedWidget>("porePressureStack");
    QCOMPARE(stack->currentWidget()->objectName(), shownPage);
    // A stacked layout takes its height from its pages and leaves out one whose vertical policy is
    // Ignored. Giving that policy to the pages not shown lets the group shrink to the current page
    // instead of keeping room for the tallest.
    for (int i = 0; i < stack->count(); ++i)
        QCOMPARE(stack->widget(i)->sizePolicy().verticalPolicy(),
                 i == segment ? QSizePolicy::Preferred : QSizePolicy::Ignored);
    // The line it generates is a water table: the button is offered with that condition only.
    auto *generate = f.find<QPushButton>("generateWaterLineButton");
    QCOMPARE(!generate->isHidden(), segment == 1);
    QCOMPARE(f.lastStep(), QStringLiteral("Edit parameters"));
    // The step belongs to the condition alone, so one undo restores it, and the segments follow
    // without being clicked.
    f.undo();
    QCOMPARE(f.water().mode, before);
    QCOMPARE(segments->currentIndex(), static_cast<int>(before));
    QVERIFY(generate->isHidden());
}

void TestWaterPage::conditionFromCodeMovesTheSegmentsOnly() {
    Fixture &f = *f_;
    auto *segments = f.find<tarvelo::SegmentedControl>("porePressureSegments");
    // The spy starts before the change. A signal from the segments would set the value a second
    // time through the click path, so the test wants none, and exactly one step on the stack.
    QSignalSpy segmentSignals(segments, &tarvelo::SegmentedControl::currentIndexChanged);
    f.find<QComboBox>("porePressureModeCombo")->setCurrentIndex(1);
    QCOMPARE(segments->currentIndex(), 1);
    QCOMPARE(segmentSignals.count(), 0);
    QCOMPARE(f.water().mode, tarvelo::PorePressureMode::WaterTable);
    QCOMPARE(f.e.undoStack.count(), 1);
}

// Two materials used by two regions; ru 0.25 typed into the single field.
void twoMaterialsInUse(Fixture &f) {
    // Two rectangles of 10 by 5 m side by side; points 2 and 3 are shared, so the regions meet
    // along x = 10.
    fixture::load(f.e, {{1, 0, 0}, {2, 10, 0}, {3, 10, 5}, {4, 0, 5}, {5, 20, 0}, {6, 20, 5}},
                  {fixture::region(1, {1, 2, 3, 4}), fixture::region(2, {2, 5, 6, 3})});
    tarvelo::ProjectState &project = f.e.edit();
    project.materials.push_back({3, QStringLiteral("Clay"), 18, 5, 20, true, QString()});
    project.materials.push_back({8, QStringLiteral("Sand"), 19, 0, 33, true, QString()});
    // Matched to the regions by position: the first region is Sand (8), the second Clay (3). The
    // library lists them the other way round, so a ru table in library order or in order of id
    // would be told apart from one in order of use.
    project.regionMaterialIds = {8, 3};
    project.water.mode = tarvelo::PorePressureMode::Ru;
    project.water.ru = 0.25;
    // The three parts are announced in one call, after all the fields are set, so no listener sees
    // regions whose materials are not there yet.
    f.e.document.notifyChanged(tarvelo::ProjectDocument::Section | tarvelo::ProjectDocument::Materials |
                               tarvelo::ProjectDocument::Water);
    f.baseline();
}

void TestWaterPage::ruByLayerStartsFromTheSingleRu() {
    Fixture &f = *f_;
    twoMaterialsInUse(f);
    auto *mode = f.find<QComboBox>("ruModeCombo");
    auto *table = f.find<QTableWidget>("ruTable");
    QVERIFY(table->isHidden());
    // The first switch to layers gives each material in use the single value, 0.25, so the
    // analysis starts from the same ru it had before the switch.
    mode->setCurrentIndex(1);
    QCOMPARE(f.lastStep(), QStringLiteral("ru by Soil Layer"));
    QVERIFY(f.water().ruByLayer);
    QVERIFY(!table->isHidden());
    QCOMPARE(table->rowCount(), 2);
    // Rows in the order the regions first use the materials.
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("Sand"));
    QCOMPARE(table->item(1, 0)->text(), QStringLiteral("Clay"));
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("0.250"));
    QCOMPARE(table->item(1, 1)->text(), QStringLiteral("0.250"));
    // The ids run parallel to the rows, which is how an edit in row 1 finds its way to material 3.
    QCOMPARE(f.page.ruTableMaterialIds(), (std::vector<int>{8, 3}));

    f.typeInto(table, 1, 1, QStringLiteral("0.4"));
    QCOMPARE(f.lastStep(), QStringLiteral("Edit ru"));
    mode->setCurrentIndex(0);
    QCOMPARE(f.lastStep(), QStringLiteral("Average ru"));
    QVERIFY(table->isHidden());
    // The second switch must not copy 0.25 again over a material that already has an entry, or a
    // look at the average would cost the user the typed values.
    mode->setCurrentIndex(1);
    // The value typed meanwhile is kept.
    QCOMPARE(f.water().ruByMaterial.at(3), 0.4);
    QCOMPARE(table->item(1, 1)->text(), QStringLiteral("0.400"));

    // Four steps are on the stack: by layer, 0.4 typed, average, by layer again. Undone one at a
    // time they give average, then layers with 0.4, then layers with 0.25, and last the single ru
    // with no entries by material.
    f.undo();
    QVERIFY(!f.water().ruByLayer);
    QCOMPARE(mode->currentIndex(), 0);
    f.undo();
    QVERIFY(f.water().ruByLayer);
    QCOMPARE(f.water().ruByMaterial.at(3), 0.4);
    f.undo();
    QCOMPARE(f.water().ruByMaterial.at(3), 0.25);
    QCOMPARE(table->item(1, 1)->text(), QStringLiteral("0.250"));
    f.undo();
    QVERIFY(f.water().ruByMaterial.empty());
    QCOMPARE(mode->currentIndex(), 0);
}

void TestWaterPage::ruTableEdits_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("one") << "1" << true;
    QTest::newRow("zero") << "0" << true;
    QTest::newRow("above one") << "1.5" << false;
    QTest::newRow("below zero") << "-0.1" << false;
    QTest::newRow("letters") << "abc" << false;
    QTest::newRow("nan") << "nan" << false;
    QTest::newRow("inf") << "inf" << false;
}

void TestWaterPage::ruTableEdits() {
    QFETCH(QString, typed);
    QFETCH(bool, accepted);
    Fixture &f = *f_;
    twoMaterialsInUse(f);
    f.find<QComboBox>("ruModeCombo")->setCurrentIndex(1);
    // Counted after the switch to layers, which is itself a step, so a refused value can be shown
    // to add none.
    const int steps = f.e.undoStack.count();
    auto *table = f.find<QTableWidget>("ruTable");
    f.typeInto(table, 0, 1, typed);
    if (accepted) {
        QCOMPARE(f.water().ruByMaterial.at(8), typed.toDouble());
        QCOMPARE(f.lastStep(), QStringLiteral("Edit ru"));
        QVERIFY(f.e.status().isEmpty());
    } else {
        // The message is not enough: the cell goes back to 0.250, the stored value stays, and no
        // step is recorded, so table and document agree again after a refusal.
        QCOMPARE(f.e.status(), QStringLiteral("ru is a number from 0 to 1."));
        QCOMPARE(f.e.statusLine.styleSheet(), QStringLiteral("color: #a00;"));
        QCOMPARE(table->item(0, 1)->text(), QStringLiteral("0.250"));
        QCOMPARE(f.water().ruByMaterial.at(8), 0.25);
        QCOMPARE(f.e.undoStack.count(), steps);
    }
}

void TestWaterPage::ruFieldsFollowCustomAndNoSoil() {
    Fixture &f = *f_;
    twoMaterialsInUse(f);
    f.find<QComboBox>("ruModeCombo")->setCurrentIndex(1);
    auto *label = f.find<QLabel>("ruLabel");
    auto *spin = f.find<QDoubleSpinBox>("ruSpin");
    auto *table = f.find<QTableWidget>("ruTable");
    QVERIFY(label->isHidden() && spin->isHidden());
    // One region Custom: the single field comes back for it.
    f.e.edit().regionMaterialIds = {8, -1};
    f.e.services.commitEdit(tarvelo::ProjectDocument::Section, QStringLiteral("Assign Material"));
    QVERIFY(!label->isHidden() && !spin->isHidden());
    QCOMPARE(label->text(), QStringLiteral("ru, Custom regions"));
    QCOMPARE(table->rowCount(), 1);
    // No soil gives its material no row; a material missing from the library keeps one.
    f.e.edit().regionMaterialIds = {-2, 42};
    f.e.services.commitEdit(tarvelo::ProjectDocument::Section, QStringLiteral("Assign Material"));
    QCOMPARE(table->rowCount(), 1);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("material 42"));
    // A material with no entry of its own shows the single ru.
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("0.250"));
    QVERIFY(label->isHidden());
    f.find<QComboBox>("ruModeCombo")->setCurrentIndex(0);
    QCOMPARE(label->text(), QStringLiteral("ru coefficient"));
    QVERIFY(!label->isHidden() && !spin->isHidden());
}

void TestWaterPage::ruTableSurvivesRedraws() {
    Fixture &f = *f_;
    twoMaterialsInUse(f);
    f.find<QComboBox>("ruModeCombo")->setCurrentIndex(1);
    auto *table = f.find<QTableWidget>("ruTable");
    // The address of the item serves as proof that the table was not rebuilt: new rows would mean
    // new items, and an editor open in a cell would lose its place. The pointer is compared and
    // not read through.
    const QTableWidgetItem *before = table->item(0, 1);
    f.e->updateCanvasFromInputs();
    f.e.document.notifyChanged(tarvelo::ProjectDocument::Section | tarvelo::ProjectDocument::Water);
    QCOMPARE(table->item(0, 1), before);
    // A renamed material is a change of the rows.
    f.e.edit().materials[1].name = QStringLiteral("Dense sand");
    f.e.document.notifyChanged(tarvelo::ProjectDocument::Materials);
    QCOMPARE(table->item(0, 0)->text(), QStringLiteral("Dense sand"));
}

void TestWaterPage::parameterFieldsRecordEditParameters_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<double>("value");
    QTest::newRow("ru") << "ruSpin" << 0.35;
    QTest::newRow("unit weight of water") << "gammaW" << 10.0;
    QTest::newRow("crack water") << "crackWaterFraction" << 0.5;
    QTest::newRow("legacy depth") << "crackWaterDepthLegacy" << 1.5;
}

void TestWaterPage::parameterFieldsRecordEditParameters() {
    QFETCH(QString, name);
    QFETCH(double, value);
    Fixture &f = *f_;
    // The crack is switched on first because its water fields are disabled without it. The
    // baseline then keeps this preparation out of the undo that follows.
    f.e.edit().tensionCrack.enabled = true;
    f.e.document.notifyChanged(tarvelo::ProjectDocument::Water);
    f.baseline();
    // Reads the value from where the calculation gets it, not from the spin box. A name that
    // matches none of the three tests falls through to the legacy depth, so a new row needs its
    // own branch.
    const auto held = [&f, &name] {
        if (name == QLatin1String("ruSpin"))
            return f.water().ru;
        if (name == QLatin1String("gammaW"))
            return f.page.gammaW();
        if (name == QLatin1String("crackWaterFraction"))
            return f.page.crackWater().water_fraction;
        return f.page.crackWater().water_depth;
    };
    const double before = held();
    auto *spin = f.page.findChild<QDoubleSpinBox *>(name);
    Fixture::finishEdit(spin, value);
    QCOMPARE(held(), value);
    QCOMPARE(f.e.undoStack.count(), 1);
    QCOMPARE(f.lastStep(), QStringLiteral("Edit parameters"));
    // Finishing again without a change records nothing.
    Q_EMIT spin->editingFinished();
    QCOMPARE(f.e.undoStack.count(), 1);
    // The undo has to reach the spin box as well as the record; otherwise the next editingFinished
    // would write the undone value back.
    f.undo();
    QCOMPARE(held(), before);
    QCOMPARE(spin->value(), before);
}

void TestWaterPage::poreWaterOffMessage() {
    Fixture &f = *f_;
    QVERIFY(f.page.poreWaterOffMessage().isEmpty());
    // The sixth field of a material says whether pore water acts in it; it is false for Clay and
    // Peat. The message lists those two in library order and leaves Sand out. No change is
    // announced, since the message is worked out from the document when asked for.
    f.e.edit().materials = {{1, QStringLiteral("Clay"), 18, 5, 20, false, QString()},
                            {2, QStringLiteral("Sand"), 19, 0, 33, true, QString()},
                            {3, QStringLiteral("Peat"), 11, 2, 15, false, QString()}};
    // A dry section has no pore pressure for the materials to leave out.
    QCOMPARE(f.water().mode, tarvelo::PorePressureMode::Dry);
    QVERIFY(f.page.poreWaterOffMessage().isEmpty());
    // The materials stay the same and only the condition changes, which shows that the message
    // depends on both.
    f.e.edit().water.mode = tarvelo::PorePressureMode::Ru;
    const QString message = f.page.poreWaterOffMessage();
    QVERIFY(message.startsWith(QStringLiteral("Pore water does NOT act on: Clay, Peat. Those materials carry no pore "
                                              "pressure at the slice base")));
    QVERIFY(message.endsWith(QStringLiteral("Free water standing on the ground is unaffected and still presses on "
                                            "the slope.")));
}

// ---------------------------------------------------------------------------------------------
// The water table in its table

void TestWaterPage::waterTableTyped_data() {
    QTest::addColumn<int>("row");
    QTest::addColumn<int>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<Points>("expected"); // empty: refused
    QTest::addColumn<QString>("refusal");
    const Points start{{0, 12}, {5, 10}, {10, 8}};
    // The point (10, 8) gets x = 3 and moves between 0 and 5, taking its y along.
    QTest::newRow("x sorts the point in") << 2 << 0 << "3" << Points{{0, 12}, {3, 8}, {5, 10}} << "";
    QTest::newRow("y stays in place") << 1 << 1 << "9.5" << Points{{0, 12}, {5, 9.5}, {10, 8}} << "";
    // Two points at x = 5 are allowed in the table and keep their order, the edited one after the
    // one already there. Drawing on the section is stricter and refuses a repeated x when it is
    // finished.
    QTest::newRow("same x as another is kept") << 2 << 0 << "5" << Points{{0, 12}, {5, 10}, {5, 8}} << "";
    QTest::newRow("letters") << 0 << 0 << "abc" << Points{} << "Water table values must be numbers.";
    QTest::newRow("nan") << 0 << 1 << "nan" << Points{} << "Water table values must be numbers.";
    QTest::newRow("inf") << 1 << 0 << "-inf" << Points{} << "Water table values must be numbers.";
    // 1e9 exceeds the limit of 1e7. The expected text is split after the escapes on purpose: a
    // hexadecimal escape takes as many hex digits as follow, so the digits of the limit would
    // otherwise be read as part of it.
    QTest::newRow("beyond any section") << 1 << 0 << "1e9" << Points{}
                                        << QString::fromUtf8("Water table values must lie within \xc2\xb1"
                                                             "10000000 m.");
}

void TestWaterPage::waterTableTyped() {
    QFETCH(int, row);
    QFETCH(int, column);
    QFETCH(QString, typed);
    QFETCH(Points, expected);
    QFETCH(QString, refusal);
    Fixture &f = *f_;
    const Points start{{0, 12}, {5, 10}, {10, 8}};
    f.setWaterTable(start);
    auto *table = f.find<QTableWidget>("waterTableTable");
    QCOMPARE(tableRows(table), start);
    f.typeInto(table, row, column, typed);
    // An empty expectation marks a refused row. Message, document, cells and undo stack are then
    // checked in turn, and the return keeps the checks for an accepted value from running.
    if (expected.empty()) {
        QCOMPARE(f.e.status(), refusal);
        QCOMPARE(f.water().waterTablePoints, start);
        QCOMPARE(tableRows(table), start);
        QCOMPARE(f.e.undoStack.count(), 0);
        return;
    }
    QCOMPARE(f.water().waterTablePoints, expected);
    QCOMPARE(tableRows(table), expected);
    QCOMPARE(f.lastStep(), QStringLiteral("Edit Water Table Point"));
    // The canvas has to receive the sorted line too. value_or turns a missing water table into an
    // empty list, so the comparison fails cleanly instead of throwing.
    QCOMPARE(f.e.canvas.scene().waterTable.value_or(Points{}), expected);
    f.undo();
    QCOMPARE(f.water().waterTablePoints, start);
    QCOMPARE(tableRows(table), start);
}

void TestWaterPage::waterTableAddAndDelete() {
    Fixture &f = *f_;
    // A blank coordinate has no place in the corner.
    fixture::load(f.e, {{1, std::nan(""), 3}, {2, 50, 2}, {3, 0, 20}, {4, 25, std::nan("")}}, {});
    f.baseline();
    auto *add = f.find<QPushButton>("waterPointsAdd");
    add->click();
    QCOMPARE(f.water().waterTablePoints, (Points{{0, 2}}));
    QCOMPARE(f.lastStep(), QStringLiteral("Add Water Table Point"));
    add->click();
    QCOMPARE(f.water().waterTablePoints, (Points{{0, 2}, {2, 2}}));
    // Adding leaves the condition alone.
    QCOMPARE(f.water().mode, tarvelo::PorePressureMode::Dry);
    f.undo();
    QCOMPARE(f.water().waterTablePoints, (Points{{0, 2}}));

    f.setWaterTable({{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}});
    auto *table = f.find<QTableWidget>("waterTableTable");
    auto *remove = f.find<QPushButton>("waterPointsDelete");
    QVERIFY(!remove->isEnabled());
    // Each call adds its row to the selection. Rows 1 and 3 are taken away in one step, leaving
    // the points that stood at 0, 2 and 4; a deletion that went by index from the top without
    // allowing for the shift would remove a wrong one.
    table->selectionModel()->select(table->model()->index(1, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    table->selectionModel()->select(table->model()->index(3, 0),
                                    QItemSelectionModel::Select | QItemSelectionModel::Rows);
    // Checked before the click because click() on a disabled button does nothing, and the failure
    // would otherwise show up further down as an unchanged list.
    QVERIFY(remove->isEnabled());
    remove->click();
    QCOMPARE(f.water().waterTablePoints, (Points{{0, 1}, {2, 3}, {4, 5}}));
    QCOMPARE(f.lastStep(), QStringLiteral("Delete Water Table Point"));
    f.undo();
    QCOMPARE(f.water().waterTablePoints.size(), std::size_t(5));
}

void TestWaterPage::waterTableWarning() {
    Fixture &f = *f_;
    auto *warning = f.find<QLabel>("waterTableWarning");
    // One point under the water table condition is the case the warning is for: the page holds a
    // point, but the analysis gets no line from it. The second point ends that, so the warning
    // goes.
    f.setWaterTable({{0, 1}});
    QVERIFY(!warning->isHidden());
    QCOMPARE(warning->text(), QStringLiteral("The water table needs at least 2 points. With 1 it is not used, and "
                                             "the analysis has NO pore water."));
    f.find<QPushButton>("waterPointsAdd")->click();
    QVERIFY(warning->isHidden());
}

void TestWaterPage::waterTablePasteAndCopy() {
    Fixture &f = *f_;
    f.setWaterTable({{0, 1}});
    const tarvelo::CoordinateTables::XYTable *entry = f.tables.xyTableFor(f.find<QTableWidget>("waterTableTable"));
    QVERIFY(entry);
    QCOMPARE(entry->title, QStringLiteral("Water table"));
    QVERIFY(entry->replaceAllowed);

    // The answer to the dialog is queued before the call that opens it, as that call returns only
    // once the dialog has closed. With `replace` false the dialog's own choice stands, which is to
    // append.
    const auto paste = [&f, entry](const QString &text, bool replace) {
        QApplication::clipboard()->setText(text);
        QTimer::singleShot(0, [replace] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            if (replace)
                dialog->findChild<QRadioButton *>(QStringLiteral("replace"))->setChecked(true);
            dialog->accept();
        });
        f.tables.pasteIntoTable(*entry);
    };
    // Rows are taken in the order they came.
    paste(QStringLiteral("10\t5\n4\t6\n"), false);
    QCOMPARE(f.water().waterTablePoints, (Points{{0, 1}, {10, 5}, {4, 6}}));
    QCOMPARE(tableRows(f.find<QTableWidget>("waterTableTable")).size(), std::size_t(3));
    QCOMPARE(f.lastStep(), QStringLiteral("Paste Coordinates"));
    paste(QStringLiteral("1;2\n3;4"), true);
    QCOMPARE(f.water().waterTablePoints, (Points{{1, 2}, {3, 4}}));
    f.undo();
    QCOMPARE(f.water().waterTablePoints.size(), std::size_t(3));

    // The undo before this brought back the three rows of the first paste, so those are copied: in
    // stored order, under a heading, with tabs and a final newline.
    f.tables.copyTableRows(*entry);
    QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("X (m)\tY (m)\n0\t1\n10\t5\n4\t6\n"));
}

// ---------------------------------------------------------------------------------------------
// The water table on the section

void TestWaterPage::waterTableDrawn() {
    Fixture &f = *f_;
    f.find<QPushButton>("drawWaterTableButton")->click();
    QVERIFY(f.e->drawingWaterTable());
    QCOMPARE(f.e.status(), QStringLiteral("Click the water table's points on the section; double click, Enter or "
                                          "right click ends it, Esc forgets it."));
    f.click(5, 10);
    // A distance of 4e-7 counts as the same spot, so the second half of a double click does not
    // add a point. The refusal test uses 1e-5 and gets two points, so the tolerance lies between
    // the two.
    f.click(5 + 4e-7, 10); // the same spot again
    QCOMPARE(f.e->waterTableClicks().size(), std::size_t(1));
    f.click(0, 12);
    f.click(10, 8);
    QCOMPARE(f.e.status(), QStringLiteral("Water table: 3 point(s); double click, Enter or right click ends it."));
    QCOMPARE(f.e.services.drawBar->text, QStringLiteral("Water table: 3 point(s); double click or Enter finishes"));
    QVERIFY(f.e.services.drawBar->finishEnabled);
    QCOMPARE(f.e.canvas.editingState().drawingPreview.size(), std::size_t(3));
    // The condition changes only when the drawing is done.
    QCOMPARE(f.water().mode, tarvelo::PorePressureMode::Dry);
    // The clicks came at x = 5, 0, 10 and are sorted here, on finishing. Points and condition
    // change in the same step, so the single undo below empties the list and returns to dry at
    // once.
    f.finishDrawing();
    QVERIFY(!f.e->drawingWaterTable());
    QCOMPARE(f.water().waterTablePoints, (Points{{0, 12}, {5, 10}, {10, 8}}));
    QCOMPARE(f.water().mode, tarvelo::PorePressureMode::WaterTable);
    QCOMPARE(f.find<QComboBox>("porePressureModeCombo")->currentIndex(), 1);
    QCOMPARE(tableRows(f.find<QTableWidget>("waterTableTable")).size(), std::size_t(3));
    QCOMPARE(f.e.status(), QStringLiteral("Water table drawn: 3 point(s). Ctrl+Z undoes."));
    QCOMPARE(f.lastStep(), QStringLiteral("Draw Water Table"));
    QVERIFY(f.e.canvas.scene().waterTable && f.e.canvas.scene().waterTable->size() == 3);
    QVERIFY(!f.e.canvas.editingState().drawingEnabled);
    f.undo();
    QVERIFY(f.water().waterTablePoints.empty());
    QCOMPARE(f.find<QComboBox>("porePressureModeCombo")->currentIndex(), 0);
    QVERIFY(!f.e.canvas.scene().waterTable);
}

void TestWaterPage::waterTableDrawingRefusals() {
    Fixture &f = *f_;
    f.e->onDrawWaterTableClicked();
    f.click(1, 1);
    f.click(1 + 1e-5, 1); // 1e-5 apart: two points
    QCOMPARE(f.e->waterTableClicks().size(), std::size_t(2));
    f.click(3, 2);
    // A repeated x is accepted as a click and judged when the drawing is finished, so four points
    // are held at this stage.
    f.click(3, 1); // at the x of the point before
    QCOMPARE(f.e->waterTableClicks().size(), std::size_t(4));
    // True although the finish is refused: the call was dealt with by a running drawing. The tool
    // and its clicks stay, and it takes Esc to drop them.
    QVERIFY(f.e->finishPolylineDrawing());
    QCOMPARE(f.e.status(), QStringLiteral("Two water table points at the same x: a water table has one level at "
                                          "each x. Esc and draw it again."));
    QVERIFY(f.e->drawingWaterTable());
    f.e->onEscapePressed();
    QVERIFY(!f.e->drawingWaterTable());
    QVERIFY(f.e->waterTableClicks().empty());
    QCOMPARE(f.e.status(), QStringLiteral("Drawing cancelled."));

    f.e->onDrawWaterTableClicked();
    f.click(3, 3);
    // Too few points is the other refusal. It also keeps the tool running, so the user can click
    // on, and it records nothing.
    f.e->onFinishDrawWaterTable();
    QCOMPARE(f.e.status(), QStringLiteral("A water table needs at least 2 points."));
    QCOMPARE(f.e.statusLine.styleSheet(), QStringLiteral("color: #a00;"));
    QVERIFY(f.e->drawingWaterTable());
    QCOMPARE(f.e.undoStack.count(), 0);
    QVERIFY(f.water().waterTablePoints.empty());
}

void TestWaterPage::waterTableMovedOnTheSection() {
    Fixture &f = *f_;
    f.setWaterTable({{0, 12}, {5, 10}, {10, 8}});
    // Dragged past its neighbour: back in x order once the drag ends.
    Q_EMIT f.e.canvas.boundaryPointMoved(geometry_edit::kWaterTablePoint, 0, 7, 11);
    QCOMPARE(f.water().waterTablePoints[0], std::make_pair(7.0, 11.0));
    Q_EMIT f.e.canvas.boundaryDragFinished();
    QCOMPARE(f.water().waterTablePoints, (Points{{5, 10}, {7, 11}, {10, 8}}));
    QCOMPARE(tableRows(f.find<QTableWidget>("waterTableTable")), (Points{{5, 10}, {7, 11}, {10, 8}}));
    QCOMPARE(f.lastStep(), QStringLiteral("Move Point"));
    QCOMPARE(f.e.status(), QStringLiteral("Point moved."));
    f.undo();
    QCOMPARE(f.water().waterTablePoints, (Points{{0, 12}, {5, 10}, {10, 8}}));

    // A point put into an edge of the line.
    Q_EMIT f.e.canvas.boundaryPointInserted(geometry_edit::kWaterTablePoint, 1, 7.5, 9);
    QCOMPARE(f.water().waterTablePoints, (Points{{0, 12}, {5, 10}, {7.5, 9}, {10, 8}}));
    QCOMPARE(f.lastStep(), QStringLiteral("Insert Water Table Point"));
    QCOMPARE(f.e.status(), QStringLiteral("New water table point inserted."));
}

void TestWaterPage::waterTableDeletedOnTheSection() {
    Fixture &f = *f_;
    const Points five{{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}};
    f.setWaterTable(five);
    Q_EMIT f.e.canvas.boundaryPointDeleteRequested(geometry_edit::kWaterTablePoint, 4);
    QCOMPARE(f.water().waterTablePoints.size(), std::size_t(4));
    QCOMPARE(f.lastStep(), QStringLiteral("Delete Water Table Point"));
    QCOMPARE(f.e.status(), QStringLiteral("Water table point deleted."));
    QCOMPARE(f.find<QTableWidget>("waterTableTable")->rowCount(), 4);
    f.undo();
    QCOMPARE(f.water().waterTablePoints, five);

    // Two of five selected and Delete: those two go.
    f.e.canvas.setSelectedObjects({{geometry_edit::kWaterTablePoint, 1}, {geometry_edit::kWaterTablePoint, 3}});
    f.e->onDeleteSelection();
    QCOMPARE(f.water().waterTablePoints, (Points{{0, 1}, {2, 3}, {4, 5}}));
    QCOMPARE(f.e.status(), QStringLiteral("Deleted 2 water table point(s). Ctrl+Z undoes."));
    QCOMPARE(f.lastStep(), QStringLiteral("Delete Selection"));
    f.undo();

    // Every point selected: the whole water table goes.
    std::set<SlopeCanvas::ObjectKey> everyPoint = f.e.canvas.selectedObjects();
    for (int i = 0; i < 5; ++i)
        everyPoint.insert({geometry_edit::kWaterTablePoint, i});
    f.e.canvas.setSelectedObjects(everyPoint);
    f.e->onDeleteSelection();
    QVERIFY(f.water().waterTablePoints.empty());
    QCOMPARE(f.e.status(), QStringLiteral("Deleted Water table. Ctrl+Z undoes."));
    f.undo();

    // Delete Object on the line.
    Q_EMIT f.e.canvas.objectDeleteRequested(geometry_edit::kWaterTablePoint, 2);
    QVERIFY(f.water().waterTablePoints.empty());
    QCOMPARE(f.lastStep(), QStringLiteral("Delete Water table"));
    QCOMPARE(f.e.status(), QStringLiteral("Water table deleted. Ctrl+Z undoes."));
    // The line is gone, so there is nothing to delete and no step is recorded. The undo after it
    // therefore brings back the five points of the deletion before.
    Q_EMIT f.e.canvas.objectDeleteRequested(geometry_edit::kWaterTablePoint, 0);
    QCOMPARE(f.e.status(), QStringLiteral("Nothing deletable under the cursor."));
    f.undo();
    QCOMPARE(f.water().waterTablePoints, five);
}

void TestWaterPage::canvasShowsWaterOnlyWhileInForce() {
    Fixture &f = *f_;
    f.setWaterTable({{0, 1}, {4, 2}});
    QVERIFY(f.e.canvas.scene().waterTable);
    // The points stay in the document while ru is in force; only the drawing leaves them out.
    // Going back to the water table shows them again without their being entered anew.
    f.find<QComboBox>("porePressureModeCombo")->setCurrentIndex(2);
    QVERIFY(!f.e.canvas.scene().waterTable);
    f.find<QComboBox>("porePressureModeCombo")->setCurrentIndex(1);
    QVERIFY(f.e.canvas.scene().waterTable);
    // One point is no water table.
    Q_EMIT f.e.canvas.boundaryPointDeleteRequested(geometry_edit::kWaterTablePoint, 0);
    QVERIFY(!f.e.canvas.scene().waterTable);

    // A stored crack line is held back from the canvas until the crack is enabled, so the section
    // shows what the analysis would use.
    f.e.edit().tensionCrack.line = {{0, 5}, {8, 5}};
    f.e.document.notifyChanged(tarvelo::ProjectDocument::Water);
    QVERIFY(f.e.canvas.scene().tensionCrackLine.empty());
    f.find<QCheckBox>("tensionCrackEnabledCheckBox")->setChecked(true);
    QCOMPARE(f.e.canvas.scene().tensionCrackLine.size(), std::size_t(2));
}

// ---------------------------------------------------------------------------------------------
// The tension crack

void TestWaterPage::crackLineDrawn_data() {
    QTest::addColumn<Points>("clicks");
    QTest::addColumn<Points>("line");
    QTest::newRow("sorted by x") << Points{{10, 5}, {2, 6}, {6, 4}} << Points{{2, 6}, {6, 4}, {10, 5}};
    // Equal x values are allowed for a crack line and ordered by y, so (5, 1) and (5, 0) change
    // places. A water table drawn like this would be refused.
    QTest::newRow("then by y") << Points{{5, 1}, {5, 0}} << Points{{5, 0}, {5, 1}};
}

void TestWaterPage::crackLineDrawn() {
    QFETCH(Points, clicks);
    QFETCH(Points, line);
    Fixture &f = *f_;
    // Draw is disabled while the crack is off, and clicking it would do nothing. The baseline
    // follows so that the undo at the end takes back the line and not this setting.
    f.e.edit().tensionCrack.enabled = true;
    f.e.document.notifyChanged(tarvelo::ProjectDocument::Water);
    f.baseline();
    f.find<QPushButton>("drawCrackButton")->click();
    QCOMPARE(f.e.status(), QStringLiteral("Click the crack line's points on the section (horizontal, inclined, or "
                                          "several segments), then Finish."));
    for (const auto &[x, y] : clicks)
        f.click(x, y);
    QCOMPARE(f.e.services.drawBar->text,
             QStringLiteral("Tension crack line: %1 point(s); double click or Enter finishes").arg(clicks.size()));
    f.find<QPushButton>("finishCrackButton")->click();
    QCOMPARE(f.crack().line, line);
    QCOMPARE(f.e.status(), QStringLiteral("Tension crack line set (%1 points).").arg(line.size()));
    QCOMPARE(f.lastStep(), QStringLiteral("Draw Tension Crack Line"));
    QCOMPARE(f.e.canvas.scene().tensionCrackLine.size(), line.size());
    QCOMPARE(f.find<QLabel>("crackLineLabel")->text(), QStringLiteral("Crack line: %1 points.").arg(line.size()));
    // The undo must clear the record, the canvas and the label, which each hold or describe the
    // line in their own way.
    f.undo();
    QVERIFY(f.crack().line.empty());
    QVERIFY(f.e.canvas.scene().tensionCrackLine.empty());
    QCOMPARE(f.find<QLabel>("crackLineLabel")->text(),
             QStringLiteral("No crack line drawn. Draw one for this to take effect."));
}

void TestWaterPage::crackLineDrawingButtonsAndRefusal() {
    Fixture &f = *f_;
    f.e.edit().tensionCrack.enabled = true;
    f.e.document.notifyChanged(tarvelo::ProjectDocument::Water);
    auto *draw = f.find<QPushButton>("drawCrackButton");
    auto *clear = f.find<QPushButton>("clearCrackButton");
    auto *finish = f.find<QPushButton>("finishCrackButton");
    auto *cancel = f.find<QPushButton>("cancelCrackButton");
    // Starting the tool swaps the buttons: Draw and Clear make room for Finish and Cancel. The
    // swap is driven by the editor's signals, so it also happens when the tool is started or
    // stopped from elsewhere.
    draw->click();
    QVERIFY(draw->isHidden() && clear->isHidden());
    QVERIFY(!finish->isHidden() && !cancel->isHidden());
    f.click(1, 1);
    QCOMPARE(finish->text(), QStringLiteral("Finish (1 point)"));
    // The button stays clickable with one point, and the editor does the refusing. The drawing
    // goes on afterwards, so a second click on the section is enough to complete it.
    finish->click();
    QCOMPARE(f.e.status(), QStringLiteral("A crack line needs at least 2 points."));
    QVERIFY(f.e->drawingCrackLine());
    QCOMPARE(f.e.undoStack.count(), 0);
    f.click(3, 1);
    QCOMPARE(finish->text(), QStringLiteral("Finish (2 points)"));
    // Cancelling drops the two clicks without touching the document or the undo stack, and the
    // count on the hidden Finish button returns to its general wording for the next drawing.
    cancel->click();
    QVERIFY(!f.e->drawingCrackLine());
    QCOMPARE(f.e.status(), QStringLiteral("Tension crack drawing canceled."));
    QCOMPARE(finish->text(), QStringLiteral("Finish (>=2 points)"));
    QVERIFY(!draw->isHidden() && finish->isHidden() && cancel->isHidden());
    QVERIFY(f.crack().line.empty());
    QCOMPARE(f.e.undoStack.count(), 0);
}

void TestWaterPage::crackLineEnablesItselfAndEndsTheAngleRule() {
    Fixture &f = *f_;
    f.e.edit().tensionCrack.angleEnabled = true;
    f.e.document.notifyChanged(tarvelo::ProjectDocument::Water);
    f.baseline();
    // Started through the editor, because the page's own Draw button is disabled while the crack
    // is off. This is the path on which finishing has to switch the crack on.
    f.e->onDrawTensionCrackClicked();
    QCOMPARE(f.e.status(), QStringLiteral("Click the crack line's points on the section (horizontal, inclined, or "
                                          "several segments), then Finish; the tension crack is enabled when it is "
                                          "drawn."));
    f.click(0, 5);
    f.click(4, 6);
    f.click(8, 5);
    f.e->finishPolylineDrawing();
    // Line and angle rule exclude each other, so enabling the one ends the other. Both flags and
    // the line belong to the same step, and one undo returns to the angle rule.
    QVERIFY(f.crack().enabled && !f.crack().angleEnabled);
    QVERIFY(f.find<QCheckBox>("tensionCrackEnabledCheckBox")->isChecked());
    QVERIFY(!f.find<QCheckBox>("crackAngleCheckBox")->isChecked());
    QCOMPARE(f.e.status(), QStringLiteral("Tension crack line set (3 points); Tension crack enabled."));
    f.undo();
    QVERIFY(!f.crack().enabled && f.crack().angleEnabled);
    QVERIFY(f.find<QCheckBox>("crackAngleCheckBox")->isChecked());
}

void TestWaterPage::crackLineOnTheSection() {
    Fixture &f = *f_;
    f.e.edit().tensionCrack.enabled = true;
    f.e.edit().tensionCrack.line = {{0, 5}, {4, 6}, {8, 5}};
    f.e.document.notifyChanged(tarvelo::ProjectDocument::Water);
    f.baseline();
    // Index 1 is the middle point, moved from (4, 6) to (4, 7). The step is recorded on the end of
    // the drag, under the same name as for a water table point.
    Q_EMIT f.e.canvas.boundaryPointMoved(geometry_edit::kCrackLinePoint, 1, 4, 7);
    Q_EMIT f.e.canvas.boundaryDragFinished();
    QCOMPARE(f.crack().line[1], std::make_pair(4.0, 7.0));
    QCOMPARE(f.lastStep(), QStringLiteral("Move Point"));
    f.undo();
    QCOMPARE(f.crack().line[1], std::make_pair(4.0, 6.0));

    // A crack-line point in the selection takes the whole line.
    f.e.canvas.setSelectedObjects({{geometry_edit::kCrackLinePoint, 0}, {geometry_edit::kCrackLinePoint, 2}});
    f.e->onDeleteSelection();
    QVERIFY(f.crack().line.empty());
    QCOMPARE(f.e.status(), QStringLiteral("Deleted Tension crack line. Ctrl+Z undoes."));
    QCOMPARE(f.find<QLabel>("crackLineLabel")->text(),
             QStringLiteral("No crack line drawn. Draw one for this to take effect."));
    f.undo();
    Q_EMIT f.e.canvas.objectDeleteRequested(geometry_edit::kCrackLinePoint, 1);
    QCOMPARE(f.lastStep(), QStringLiteral("Delete Tension crack line"));
    f.undo();
    QCOMPARE(f.crack().line.size(), std::size_t(3));

    // Clearing removes the line but leaves the crack enabled, so a new one can be drawn straight
    // away. With no line left, Clear itself is disabled.
    f.find<QPushButton>("clearCrackButton")->click();
    QVERIFY(f.crack().line.empty());
    QVERIFY(f.crack().enabled);
    QCOMPARE(f.lastStep(), QStringLiteral("Clear Tension Crack Line"));
    QVERIFY(!f.find<QPushButton>("clearCrackButton")->isEnabled());
}

void TestWaterPage::crackSettingsExclusive() {
    Fixture &f = *f_;
    auto *line = f.find<QCheckBox>("tensionCrackEnabledCheckBox");
    auto *angle = f.find<QCheckBox>("crackAngleCheckBox");
    line->setChecked(true);
    QCOMPARE(f.lastStep(), QStringLiteral("Enable Tension Crack"));
    // Ticking the angle rule switches the line off within the same edit. The step's name follows
    // the line's box, which is why choosing the angle is recorded as disabling the crack.
    angle->setChecked(true);
    QVERIFY(!line->isChecked());
    QVERIFY(!f.crack().enabled && f.crack().angleEnabled);
    QCOMPARE(f.e.status(), QStringLiteral("A tension crack is a line OR an angle, as in GeoStudio; the drawn crack "
                                          "line has been switched off, and with it any water in the crack."));
    QCOMPARE(f.e.statusLine.styleSheet(), QStringLiteral("color: #069;"));
    QCOMPARE(f.lastStep(), QStringLiteral("Disable Tension Crack"));
    line->setChecked(true);
    QVERIFY(!angle->isChecked());
    QCOMPARE(f.e.status(), QStringLiteral("A tension crack is a line OR an angle, as in GeoStudio; the angle rule "
                                          "has been switched off. Water in the crack belongs to the line."));
    QCOMPARE(f.lastStep(), QStringLiteral("Enable Tension Crack"));

    // An angle edited while the line is off is recorded under the second name.
    line->setChecked(false);
    // Counted after the line has been switched off, so the difference of one belongs to the angle
    // edit alone.
    const int steps = f.e.undoStack.count();
    Fixture::finishEdit(f.find<QDoubleSpinBox>("crackAngleSpin"), 52.5);
    QCOMPARE(f.crack().angleDeg, 52.5);
    QCOMPARE(f.e.undoStack.count(), steps + 1);
    QCOMPARE(f.lastStep(), QStringLiteral("Disable Tension Crack"));
    f.undo();
    QCOMPARE(f.crack().angleDeg, 60.0);
    QCOMPARE(f.find<QDoubleSpinBox>("crackAngleSpin")->value(), 60.0);
}

void TestWaterPage::crackSettingsDropTheResults() {
    Fixture &f = *f_;
    const QString note =
        QStringLiteral("Tension crack settings changed: press F5 (F.S. on the tool bar) to run the case again.");
    auto *line = f.find<QCheckBox>("tensionCrackEnabledCheckBox");
    // A changed crack setting makes the old results invalid, so the page leaves its note in their
    // place and asks for the slice diagram once. Each later edit here adds one to both counts.
    line->setChecked(true);
    QCOMPARE(f.services.notes, QStringList{note});
    QCOMPARE(f.e.status(), note);
    QCOMPARE(f.services.sliceDiagramUpdates, 1);
    // An angle typed while the rule is off still changes what a run would find.
    Fixture::finishEdit(f.find<QDoubleSpinBox>("crackAngleSpin"), 50.0);
    QCOMPARE(f.services.notes.size(), 2);
    QCOMPARE(f.services.sliceDiagramUpdates, 2);
    // Switching one way off says so over the note.
    f.find<QCheckBox>("crackAngleCheckBox")->setChecked(true);
    QCOMPARE(f.services.notes.size(), 3);
    QVERIFY(f.e.status().startsWith(QStringLiteral("A tension crack is a line OR an angle")));
}

void TestWaterPage::suggestedCrackAngle_data() {
    QTest::addColumn<int>("shape");
    QTest::addColumn<QList<double>>("phis"); // degrees of the slices, entry first
    QTest::addColumn<QString>("error");
    QTest::addColumn<double>("angle");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("style");
    const QString info = QStringLiteral("color: #069;");
    const QString red = QStringLiteral("color: #a00;");
    // 45 + 30/2 = 60. The second slice has 10 degrees and would give 50, so this row also shows
    // that the entry slice alone decides.
    QTest::newRow("phi 30 gives 60") << 0 << QList<double>{30.0, 10.0} << QString() << 60.0
                                     << QStringLiteral("Tension crack angle set to 60.0 deg = 45 + phi'/2 for the soil "
                                                       "the surface enters (phi' = 30.0 deg). This is the manual's "
                                                       "guide value, not a requirement.")
                                     << info;
    QTest::newRow("phi 0 gives 45") << 0 << QList<double>{0.0} << QString() << 45.0
                                    << QStringLiteral("Tension crack angle set to 45.0 deg = 45 + phi'/2 for the soil "
                                                      "the surface enters (phi' = 0.0 deg). This is the manual's guide "
                                                      "value, not a requirement.")
                                    << info;
    // 45 + 33.36/2 = 61.68, which the field with its one decimal holds as 61.7. The message shows
    // the rounded angle, so it agrees with the field, and gives phi' as 33.4.
    QTest::newRow("phi 33.36 rounds to the field") << 0 << QList<double>{33.36} << QString() << 61.7
                                                   << QStringLiteral("Tension crack angle set to 61.7 deg = 45 + "
                                                                     "phi'/2 for the soil the surface enters (phi' = "
                                                                     "33.4 deg). This is the manual's guide value, "
                                                                     "not a requirement.")
                                                   << info;
    // 45 + 89/2 is beyond the field's 89: the angle is not set to 89 under the guide's name.
    QTest::newRow("phi 89 beyond the field")
        << 0 << QList<double>{89.0} << QString() << 60.0
        << QStringLiteral("45 + phi'/2 = 89.5 deg for the soil the surface enters (phi' = 89.0 deg) is beyond the "
                          "crack angle's 1 to 89 deg; the angle stays as it is.")
        << red;
    // Without slices there is no entry soil. The angle keeps its default of 60 and no message is
    // given.
    QTest::newRow("circle misses the section") << 0 << QList<double>{} << QString() << 60.0 << QString() << QString();
    QTest::newRow("section cannot be read")
        << 0 << QList<double>{30.0} << QStringLiteral("No region takes part.") << 60.0
        << QStringLiteral("Cannot read the entry soil for this circle: No region takes part.") << red;
    // The slices come from the trial circle, which is not the surface analysed here. The request
    // is turned down with the shared message although a slice with 30 degrees is at hand.
    QTest::newRow("polyline surface") << 1 << QList<double>{30.0} << QString() << 60.0
                                      << tarvelo::SlipSurfacePage::polylineNotSupportedMessage(
                                             QStringLiteral("Suggest crack angle"))
                                      << red;
}

void TestWaterPage::suggestedCrackAngle() {
    QFETCH(int, shape);
    QFETCH(QList<double>, phis);
    QFETCH(QString, error);
    QFETCH(double, angle);
    QFETCH(QString, status);
    QFETCH(QString, style);
    Fixture &f = *f_;
    f.e.edit().analysis.slipSurface.shape = static_cast<tarvelo::SlipSurfaceSettings::Shape>(shape);
    for (double phi : phis) {
        slope_stability::Slice slice;
        // A slice holds its friction angle in radians, while the rows, the field and the message
        // use degrees.
        slice.phi = qDegreesToRadians(phi);
        f.services.slices.push_back(slice);
    }
    f.services.slicingError = error.toStdString();
    // Moves the shape into the baseline, so the unchanged step count below speaks for the button
    // alone.
    f.baseline();
    const int steps = f.e.undoStack.count();

    QTest::mouseClick(f.find<QPushButton>("crackAngleSuggestButton"), Qt::LeftButton);

    QCOMPARE(f.find<QDoubleSpinBox>("crackAngleSpin")->value(), angle);
    QCOMPARE(f.crack().angleDeg, angle);
    QCOMPARE(f.e.status(), status);
    // An empty style marks the row that reports nothing, where the colour of the status line has
    // no meaning.
    if (!style.isEmpty())
        QCOMPARE(f.e.statusLine.styleSheet(), style);
    // Only the field changes: no undo step of its own.
    QCOMPARE(f.e.undoStack.count(), steps);
}

void TestWaterPage::crackPanelFollowsTheInputs() {
    Fixture &f = *f_;
    auto *label = f.find<QLabel>("crackLineLabel");
    QCOMPARE(label->text(), QStringLiteral("Disabled."));
    QCOMPARE(label->styleSheet(), QStringLiteral("color: #888; font-size: 10px;"));
    QVERIFY(!f.find<QPushButton>("drawCrackButton")->isEnabled());
    QVERIFY(!f.find<QPushButton>("clearCrackButton")->isEnabled());
    QVERIFY(!f.find<QDoubleSpinBox>("crackWaterFraction")->isEnabled());
    QVERIFY(!f.find<QDoubleSpinBox>("crackWaterDepthLegacy")->isEnabled());

    auto *form = f.page.findChild<QFormLayout *>(QStringLiteral("crackWaterForm"));
    // Row 1 of this form is the legacy water depth. It is shown while that depth is not zero and
    // disappears when it is set to 0, so a project that never had one does not see the field.
    QVERIFY(form);
    QVERIFY(!form->isRowVisible(1));
    f.e.edit().tensionCrack.enabled = true;
    f.e.edit().tensionCrack.waterDepth = 0.5;
    f.e.document.notifyChanged(tarvelo::ProjectDocument::Water);
    QVERIFY(form->isRowVisible(1));
    // Enabled but without a line is marked in red, because the crack has no effect in that state;
    // switched off it is merely grey.
    QCOMPARE(label->styleSheet(), QStringLiteral("color: #a00; font-size: 10px;"));
    QVERIFY(f.find<QPushButton>("drawCrackButton")->isEnabled());
    QVERIFY(f.find<QDoubleSpinBox>("crackWaterFraction")->isEnabled());
    QCOMPARE(f.page.crackWater().water_depth, 0.5);
    Fixture::finishEdit(f.find<QDoubleSpinBox>("crackWaterDepthLegacy"), 0.0);
    QVERIFY(!form->isRowVisible(1));
    // While the line is drawn Draw is disabled, whatever the panel's refresh.
    f.e->onDrawTensionCrackClicked();
    // The refresh would enable Draw for an enabled crack, so it has to take the running tool into
    // account as well. Here it is called in the middle of a drawing to show that it does.
    f.page.refreshTensionCrackUi();
    QVERIFY(!f.find<QPushButton>("drawCrackButton")->isEnabled());
}

void TestWaterPage::drawingToolsExcludeEachOther() {
    Fixture &f = *f_;
    f.e->onDrawTensionCrackClicked();
    f.click(1, 1);
    // Starting one tool ends the other and forgets its clicks, so the point at (1, 1) cannot turn
    // up in the water table. The page hears of it through the editor's signal and hides Finish.
    f.e->onDrawWaterTableClicked();
    QVERIFY(!f.e->drawingCrackLine());
    QVERIFY(f.e->crackLineClicks().empty());
    QVERIFY(f.find<QPushButton>("finishCrackButton")->isHidden());
    QVERIFY(f.e->drawingWaterTable());
    QVERIFY(f.e->anySectionToolActive());
    // A click goes to the tool that runs.
    f.click(2, 2);
    QCOMPARE(f.e->waterTableClicks().size(), std::size_t(1));
    // The rule holds for the region tool too: the water table drawing ends and its one click is
    // dropped.
    f.e->onDrawNewRegionClicked();
    QVERIFY(!f.e->drawingWaterTable());
    QVERIFY(f.e->waterTableClicks().empty());
    f.e->cancelAllDrawingModes();
    QVERIFY(!f.e->anySectionToolActive());
}

void TestWaterPage::loadedProjectReachesThePage() {
    Fixture &f = *f_;
    tarvelo::ProjectState state;
    state.water.mode = tarvelo::PorePressureMode::Ru;
    state.water.ru = 0.3;
    state.settings.gammaW = 10.0;
    state.tensionCrack.enabled = true;
    state.tensionCrack.waterFraction = 0.75;
    state.tensionCrack.line = {{1, 2}, {3, 4}};
    // The state is written to JSON and read back, so the test covers a field's way through the
    // file format as well as its way to the page. Loading is not an edit and leaves the undo stack
    // empty.
    f.e.document.loadProjectFromJsonString(tarvelo::projectToJsonString(state));
    QCOMPARE(f.find<QComboBox>("porePressureModeCombo")->currentIndex(), 2);
    QCOMPARE(f.find<tarvelo::SegmentedControl>("porePressureSegments")->currentIndex(), 2);
    QCOMPARE(f.find<QDoubleSpinBox>("ruSpin")->value(), 0.3);
    QCOMPARE(f.find<QDoubleSpinBox>("gammaW")->value(), 10.0);
    QCOMPARE(f.find<QDoubleSpinBox>("crackWaterFraction")->value(), 0.75);
    QVERIFY(f.find<QCheckBox>("tensionCrackEnabledCheckBox")->isChecked());
    QCOMPARE(f.find<QLabel>("crackLineLabel")->text(), QStringLiteral("Crack line: 2 points."));
    QCOMPARE(f.e.canvas.scene().tensionCrackLine.size(), std::size_t(2));
    QCOMPARE(f.e.undoStack.count(), 0);

    // A new project's records, as "Reset to defaults" puts them in, reach the page the same way.
    f.e.document.edit() = tarvelo::newProjectState();
    f.e.document.notifyChanged(tarvelo::ProjectDocument::Water);
    QCOMPARE(f.find<QComboBox>("porePressureModeCombo")->currentIndex(), 0);
    QCOMPARE(f.find<QDoubleSpinBox>("gammaW")->value(), 9.807);
    QVERIFY(f.crack().line.empty() && !f.crack().enabled);
    QCOMPARE(f.e.undoStack.count(), 0);
}

// ---------------------------------------------------------------------------------------------
// Generated water line

void TestWaterPage::generateWaterLineOffersTheLevels() {
    Fixture &f = *f_;
    loadSlope(f.e, 20);
    tarvelo::WaterLevels offered;
    // The levels are read before the fields are changed, so the checks below see the proposal. For
    // a section 20 m high these are three quarters, half and a quarter of the height: 15, 10 and
    // 5.
    runGenerate(f, [&offered](WaterLineDialog &dialog) {
        offered = offeredBy(dialog);
        dialog.findChild<QDoubleSpinBox *>(QStringLiteral("waterHWL"))->setValue(18);
        dialog.findChild<QDoubleSpinBox *>(QStringLiteral("waterNWL"))->setValue(12);
        dialog.findChild<QDoubleSpinBox *>(QStringLiteral("waterLWL"))->setValue(6);
        dialog.accept();
    });
    QCOMPARE(offered.hwl, 15.0);
    QCOMPARE(offered.nwl, 10.0);
    QCOMPARE(offered.lwl, 5.0);

    // The levels accepted the first time are offered again, because accepting stored them.
    // Rejecting this time leaves them as they are.
    runGenerate(f, [&offered](WaterLineDialog &dialog) {
        offered = offeredBy(dialog);
        dialog.reject();
    });
    QCOMPARE(offered.hwl, 18.0);
    QCOMPARE(offered.lwl, 6.0);

    // 18 and 12 no longer fit a section 10 m high: all three defaults come back.
    loadSlope(f.e, 10);
    runGenerate(f, [&offered](WaterLineDialog &dialog) {
        offered = offeredBy(dialog);
        dialog.reject();
    });
    QCOMPARE(offered.hwl, 7.5);
    QCOMPARE(offered.nwl, 5.0);
    QCOMPARE(offered.lwl, 2.5);
}

void TestWaterPage::generateWaterLineReplacesTheTableInOneStep() {
    Fixture &f = *f_;
    loadSlope(f.e, 20);
    // Five old points under the dry condition: the count has to appear in the message, and the
    // condition has to change with the points.
    f.e.edit().water.waterTablePoints = {{0, 12}, {10, 12}, {20, 11}, {40, 4}, {60, 4}};
    f.e.document.notifyChanged(tarvelo::ProjectDocument::Water);
    f.baseline();
    QCOMPARE(f.water().mode, tarvelo::PorePressureMode::Dry);
    const int steps = f.e.undoStack.count();

    runGenerate(f, [](WaterLineDialog &dialog) {
        // Picks the drawdown line and presses the dialog's own button, so the generation runs the
        // way a user starts it.
        dialog.findChild<QRadioButton *>(QStringLiteral("waterLineRDD"))->setChecked(true);
        dialog.findChild<QPushButton *>(QStringLiteral("waterLineGenerate"))->click();
    });
    // HWL 15 meets the 1:1.33 face at x = 26.67, LWL 5 at the toe.
    QCOMPARE(f.water().waterTablePoints.size(), std::size_t(4));
    QCOMPARE(f.water().mode, tarvelo::PorePressureMode::WaterTable);
    QCOMPARE(f.find<QComboBox>("porePressureModeCombo")->currentIndex(), 1);
    const Points rows = tableRows(f.find<QTableWidget>("waterTableTable")); // three decimals
    QCOMPARE(rows.size(), f.water().waterTablePoints.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // The cells show three decimals, so a coordinate such as 26.666... differs from its cell
        // by up to 0.0005. The tolerance of 1e-3 covers that and still catches a wrong point.
        QVERIFY(std::abs(rows[i].first - f.water().waterTablePoints[i].first) < 1e-3);
        QVERIFY(std::abs(rows[i].second - f.water().waterTablePoints[i].second) < 1e-3);
    }
    QCOMPARE(f.e.undoStack.count(), steps + 1);
    QCOMPARE(f.lastStep(), QStringLiteral("Generate Water Line"));
    QCOMPARE(f.e.status(),
             QStringLiteral("Water line generated (RDD): 4 point(s), replaced 5 point(s). Ctrl+Z undoes."));
    QCOMPARE(f.e.statusLine.styleSheet(), QStringLiteral("color: #060;"));
    // The chosen levels are kept in the settings by the same step as the line. One undo therefore
    // takes back points, condition and levels together.
    QVERIFY(f.e.state().settings.waterLevels);

    f.undo();
    QCOMPARE(f.water().waterTablePoints.size(), std::size_t(5));
    QCOMPARE(f.water().mode, tarvelo::PorePressureMode::Dry);
    QVERIFY(!f.e.state().settings.waterLevels);
}

void TestWaterPage::generateWaterLineCancelLeavesNoPreview() {
    Fixture &f = *f_;
    loadSlope(f.e, 20);
    const int steps = f.e.undoStack.count();
    std::size_t shown = 0;
    runGenerate(f, [&f, &shown](WaterLineDialog &dialog) {
        // Read while the dialog is open, since the preview exists only for that time.
        shown = f.e.canvas.editingState().waterLinePreview.size();
        dialog.reject();
    });
    QCOMPARE(shown, std::size_t(2));
    QVERIFY(f.e.canvas.editingState().waterLinePreview.empty());
    // The last preview sent has to be the empty line. Otherwise a cancelled line would stay on the
    // canvas without being in the document.
    QVERIFY(f.services.previews.back().empty());
    QCOMPARE(f.e.undoStack.count(), steps);
    QVERIFY(f.water().waterTablePoints.empty());
}

void TestWaterPage::generateWaterLineNeedsASection() {
    Fixture &f = *f_;
    f.page.onGenerateWaterLine(); // no dialog opens: a pending one would block here
    QCOMPARE(f.e.status(), QStringLiteral("Draw the cross section first: a water line is made from its ground."));
    QCOMPARE(f.e.statusLine.styleSheet(), QStringLiteral("color: #a00;"));
}

QTEST_MAIN(TestWaterPage)
#include "tst_waterpage.moc"
