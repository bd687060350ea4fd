// The Materials page without a window, beside the Geometry page: its widgets, the library's
// edits with their undo steps, the checks of typed values, and giving materials to regions by
// the Regions table's combos, the region form, the region menu and dragging, in one case or all.
#include "../widgets/TestSettings.h"
#include "MaterialsPageFixture.h"

#include "document/MaterialLibrary.h"
#include "tests/support/canvas_scene.h"
#include "widgets/Preferences.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QSettings>
#include <QSignalSpy>
#include <QTableView>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QtTest>

#include <cmath>
#include <functional>
#include <memory>

using namespace pagetest;

namespace {

// Runs work on the modal dialog that the next call opens, once its event loop runs.
void onNextDialog(QObject *context, std::function<void(QDialog &)> work) {
    // A zero delay timer fires on the next pass of an event loop. A modal dialog runs its own loop
    // inside the call that opens it, so this must be called before that call, not after it.
    // Anything the work captures by reference has to live until the dialog has closed.
    QTimer::singleShot(0, context, [work] {
        // With no modal dialog up, the work is skipped without a failure. A test that depends on
        // it should therefore record that it ran, as newMaterialCancelledLeavesNothing does with
        // its opened flag.
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            work(*dialog);
    });
}

// Types text into the dialog's number field `name` as a user would, over what it shows.
void typeInto(QDialog &dialog, const char *name, const QString &text) {
    // Looking for the base class finds whole number and decimal fields alike. A wrong name fails
    // the check, but QVERIFY returns only from this helper, so the caller carries on.
    auto *box = dialog.findChild<QAbstractSpinBox *>(QString::fromLatin1(name));
    QVERIFY(box);
    box->setFocus();
    // Selecting all makes the first key replace the shown number instead of adding to it. Keys are
    // used because setValue would clamp a number to the field's range, and a text such as 95 for
    // the friction angle would never reach the field as typed.
    box->selectAll();
    QTest::keyClicks(box, text);
}

void clickDialogButton(QDialog &dialog, QDialogButtonBox::StandardButton which) {
    auto *buttons = dialog.findChild<QDialogButtonBox *>();
    QVERIFY(buttons && buttons->button(which));
    QTest::mouseClick(buttons->button(which), Qt::LeftButton);
}

// Opens the soil dialog of region `row` by the region form's "Soil properties..." button.
void openSoilProperties(MaterialsFixture &f, int row) {
    // The form's button belongs to the selected region, so the row is selected first. Callers
    // queue their work with onNextDialog before this and read the document straight after it,
    // because the click returns once the dialog is closed.
    f.geometry.regionsTable()->selectRow(row);
    auto *button = f.geometry.findChild<QPushButton *>(QStringLiteral("regionSoilProperties"));
    QVERIFY(button && button->isEnabled());
    button->click();
}

// Walks the layout depth first and puts a container's name before those of its contents, so
// materialForm comes just ahead of materialId. A widget without a name is left out but its named
// contents are still listed; spacers, and widgets that sit in no layout, do not appear.
QStringList namesInOrder(const QLayout *layout) {
    QStringList names;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (const QWidget *widget = item->widget()) {
            if (!widget->objectName().isEmpty())
                names << widget->objectName();
            if (widget->layout())
                names << namesInOrder(widget->layout());
        } else if (const QLayout *inner = item->layout()) {
            names << namesInOrder(inner);
        }
    }
    return names;
}

// The headers of the columns a view shows.
QString headers(const QTableView *view) {
    QStringList texts;
    const QAbstractItemModel *model = view->model();
    for (int c = 0; c < model->columnCount(); ++c) {
        // A column with an empty header still takes its place, so "ID||Name" means three visible
        // columns, the second of them without a title.
        if (!view->isColumnHidden(c))
            texts << model->headerData(c, Qt::Horizontal).toString();
    }
    return texts.join(QLatin1Char('|'));
}

// The text a widget shows: a table its headers, a combo its current item.
QString shownText(const QWidget *widget) {
    // Any other kind of widget falls through to a null string, which is what the materialForm row
    // of pageWidgets_data expects. Check boxes and tool buttons are covered by QAbstractButton.
    if (const auto *table = qobject_cast<const QTableView *>(widget))
        return headers(table);
    if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
        return button->text();
    if (const auto *label = qobject_cast<const QLabel *>(widget))
        return label->text();
    if (const auto *combo = qobject_cast<const QComboBox *>(widget))
        return combo->currentText();
    return QString();
}

// What a tool tip shows once rendered: markup in it would be lost here.
QString renderedToolTip(const QString &tip) {
    // Qt uses the same guess to choose between plain and rich display of a tool tip, so plain text
    // comes back unchanged. Text guessed to be rich goes through a document: an escaped tag
    // survives as visible characters, while a raw one would vanish from the result.
    if (!Qt::mightBeRichText(tip))
        return tip;
    QTextDocument document;
    document.setHtml(tip);
    return document.toPlainText();
}

// The event goes straight to the viewport and the real pointer stays put. The local position may
// lie far outside the viewport, as it does while a pressed button holds the mouse. A move has no
// button of its own, so the held left button is given only in the button state.
void sendMove(QWidget *viewport, const QPoint &global) {
    QMouseEvent move(QEvent::MouseMove, QPointF(viewport->mapFromGlobal(global)), QPointF(global), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &move);
}

} // namespace

// Each test builds its own MaterialsFixture, which ties one document and undo stack to the
// Materials page, the Geometry page and a canvas. What the pages ask of the window, such as status
// lines, redraws and the colour choice, is recorded in the fixture's services and checked there.
// Only the preferences outlast a fixture.
class TestMaterialsPage : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();

    void pageWidgets_data();
    void pageWidgets();
    void presetItems();
    void libraryEdits_data();
    void libraryEdits();
    void typedValues_data();
    void typedValues();
    void poreWaterFlag();
    void namesStayPlainText();
    void selectionAndForm();
    void assignment_data();
    void assignment();
    void newMaterialFromTheRegionMenu();
    void newMaterialCancelledLeavesNothing();
    void soilDialogKeepsATypedValueOutOfRange_data();
    void soilDialogKeepsATypedValueOutOfRange();
    void regionSummaryFollowsTheSoilDialog_data();
    void regionSummaryFollowsTheSoilDialog();
    void dragOntoTheSection();
    void applyToAllCases();
    void applyToAllCasesBoxesAgree();

private:
    // Held by the test object so that the private preferences last for the whole run and not just
    // for initTestCase.
    std::unique_ptr<PrivateSettings> settings_;
};

void TestMaterialsPage::initTestCase() {
    settings_ = std::make_unique<PrivateSettings>();
    // When initTestCase fails, Qt Test runs none of the test functions, so no test works without
    // the private settings.
    QVERIFY(settings_->isValid());
}

void TestMaterialsPage::init() {
    // Qt Test calls this before every test function and again for each data row. A ticked "Apply
    // to all cases" is stored in the preferences, so without the clearing it would carry over into
    // assignment, whose status lines hold only for the open case.
    PrivateSettings::clear();
}

// The rows describe the page as first built, with no material selected. The text column holds what
// shownText returns for the widget, not necessarily a text property.
void TestMaterialsPage::pageWidgets_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("toolTip");
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("enabled");
    // The two defaults fit nearly all rows: only materialsCopy is expected disabled and only
    // materialForm hidden. The name serves both as the row's title and as the object name to look
    // up.
    const auto row = [](const char *name, const QString &text, const QString &tip, bool shown = true,
                        bool enabled = true) {
        QTest::newRow(name) << QString::fromLatin1(name) << text << tip << shown << enabled;
    };
    row("materialsAdd", QStringLiteral("Add"), QStringLiteral("Add a material"));
    row("materialsCopy", QStringLiteral("Clone"),
        QStringLiteral("Copy the selected material: a new ID, the same values"), true, false);
    // Expected enabled although nothing is selected, unlike materialsCopy. The page does not grey
    // this button itself but hands it to the window together with the list, which pageWidgets
    // checks at its end.
    row("materialsDelete", QStringLiteral("Delete"), QString());
    row("materialsMenu", QString(),
        QStringLiteral("The material library: load or save this list as a file of its own"));
    row("materialsList", QStringLiteral("ID||Name|\u03b3|c|\u03c6"),
        QStringLiteral("Drag a material onto a region on the section to use it there"));
    row("materialFormHint", QStringLiteral("Select a material in the list to edit it."), QString());
    row("materialForm", QString(), QString(), false);
    row("materialColour", QStringLiteral("Colour..."), QString());
    row("materialPoreWater", QStringLiteral("Pore water acts"), QString());
    row("presetLabel", QStringLiteral("Preset:"), QString());
    row("materialsPresetAdd", QStringLiteral("Add"), QString());
    // The combo's tool tip repeats its current item, and presetItems checks that it follows a
    // change of item.
    row("presetCombo", QStringLiteral("Embankment fill (compacted): 19, 10, 30"),
        QStringLiteral("Embankment fill (compacted): 19, 10, 30"));
    row("libraryCaution", QStringLiteral("Typical values for preliminary checks. Replace with site data."), QString());
    row("applyAllCases", QStringLiteral("Apply to all cases"),
        QStringLiteral("A material dragged onto a region, or chosen for it, is used there in every case; unticked, in "
                       "the open case only"));
}

void TestMaterialsPage::pageWidgets() {
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QString, toolTip);
    QFETCH(bool, shown);
    QFETCH(bool, enabled);
    MaterialsFixture f;
    const auto *group = f.page.findChild<QGroupBox *>(QStringLiteral("materialsGroup"));
    QVERIFY(group);
    QCOMPARE(group->title(), QStringLiteral("Soil property library (materials)"));
    const QStringList order = {"materialsAdd",  "materialsCopy",     "materialsDelete",    "materialsMenu",
                               "materialsList", "materialFormHint",  "materialForm",       "materialId",
                               "materialName",  "materialColour",    "materialUnitWeight", "materialCohesion",
                               "materialPhi",   "materialPoreWater", "presetLabel",        "materialsPresetAdd",
                               "presetCombo",   "libraryCaution",    "applyAllCases",      "hint"};
    // The whole list is compared, so a named widget that is added, dropped or moved fails here for
    // every row. The order is that of the layouts, with the form's own fields between materialForm
    // and presetLabel.
    QCOMPARE(namesInOrder(group->layout()), order);

    const auto *widget = f.page.findChild<QWidget *>(name);
    QVERIFY(widget);
    QCOMPARE(shownText(widget), text);
    QCOMPARE(widget->toolTip(), toolTip);
    // The page is never shown in this test, so isVisible would be false for every widget. isHidden
    // tells only whether the widget itself was hidden, so a field inside the hidden form still
    // counts as shown.
    QCOMPARE(!widget->isHidden(), shown);
    QCOMPARE(widget->isEnabled(), enabled);

    // The rest of what the page is built with: the library menu, the help topic, and Delete left
    // to the window's disabled-until-selected rule.
    const auto *menu = f.page.findChild<QMenu *>(QStringLiteral("materialsLibraryMenu"));
    QVERIFY(menu);
    QCOMPARE(menu->actions().size(), 2);
    QCOMPARE(menu->actions()[0]->text(), QStringLiteral("Load library..."));
    QCOMPARE(menu->actions()[1]->text(), QStringLiteral("Save library..."));
    QCOMPARE(f.services.helpId, QStringLiteral("materials"));
    QCOMPARE(f.services.helpTitle, QStringLiteral("Materials and the library"));
    QVERIFY(f.services.helpBody.startsWith(QStringLiteral("Each region picks a material under the Regions list")));
    QCOMPARE(f.services.helpLabel->minimumHeight(), 48);
    // The services keep the button and the table they were given, so this pair shows which
    // selection governs Delete.
    QCOMPARE(f.services.greyedButton, f.page.findChild<QPushButton *>(QStringLiteral("materialsDelete")));
    QCOMPARE(f.services.greyedTable, f.page.materialsList());
}

void TestMaterialsPage::presetItems() {
    MaterialsFixture f;
    QComboBox *presets = f.page.presetCombo();
    QCOMPARE(presets->count(), 12);
    QCOMPARE(presets->itemText(4), QStringLiteral("Silty sand: 18.5, 5, 28"));
    // An item reads name, unit weight, cohesion, friction angle. "Su" stands before the strength
    // of an undrained soil, and libraryEdits adds this same item and gets 16, 15 and 0.
    QCOMPARE(presets->itemText(6), QStringLiteral("Soft clay (undrained): 16, Su 15, 0"));
    int undrained = 0;
    for (int i = 0; i < presets->count(); ++i)
        undrained += presets->itemText(i).contains(QStringLiteral(", Su ")) ? 1 : 0;
    QCOMPARE(undrained, 3);
    QCOMPARE(presets->itemData(11, Qt::ToolTipRole).toString(), QStringLiteral("bank protection"));
    // A preset without a note has no tool tip data at all, which is checked as an invalid variant
    // and not as an empty string.
    QVERIFY(!presets->itemData(2, Qt::ToolTipRole).isValid());
    // Item 11 carries a note of its own, "bank protection", yet the closed combo must show the
    // item's label as its tool tip and not that note.
    presets->setCurrentIndex(11);
    QCOMPARE(presets->toolTip(), presets->itemText(11));
}

// Each edit of the library is one undo step of its own name, and undoing it gives back the
// library and the regions' references as they were.
void TestMaterialsPage::libraryEdits_data() {
    // The library starts with ids 1 and 7, and a new material gets 8, one past the largest, not
    // the free number 2. Adding, copying and adding a preset all follow this rule, and a change of
    // colour leaves the ids alone.
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("step");
    QTest::addColumn<Ids>("idsAfter");
    QTest::newRow("add") << "materialsAdd"
                         << "Add Material" << Ids{1, 7, 8};
    QTest::newRow("copy") << "materialsCopy"
                          << "Copy Material" << Ids{1, 7, 8};
    QTest::newRow("delete") << "materialsDelete"
                            << "Delete Material" << Ids{1};
    QTest::newRow("preset") << "materialsPresetAdd"
                            << "Add Preset Material" << Ids{1, 7, 8};
    QTest::newRow("colour") << "materialColour"
                            << "Material Color" << Ids{1, 7};
}

// One setup serves all five buttons: a selected material, a chosen preset and a waiting colour.
// After the click come the checks common to all edits, then those of the one button, and last the
// undo.
void TestMaterialsPage::libraryEdits() {
    QFETCH(QString, button);
    QFETCH(QString, step);
    QFETCH(Ids, idsAfter);
    MaterialsFixture f;
    f.twoRegionsTwoMaterials();
    // This writes to the document directly, without an undo step. The colour gives the copy
    // something it must not take over and gives the colour choice a known start.
    f.document.edit().materials[1].colour = QStringLiteral("#123456");
    // Region 1 has to use Clay so that deleting Clay has a region to turn into Custom.
    f.page.applyMaterialToRegion(0, 7);
    f.geometry.refreshRegionsTable();
    f.page.refreshMaterialsTable();
    // The baseline is the state that the next undo step is measured from. It has to follow the
    // direct edits and the assignment above, and the text in before is taken at the same point, or
    // the undo at the end could not match it.
    f.document.takeSnapshotBaseline();
    const std::string before = f.document.projectToJsonString();
    f.page.materialsList()->selectRow(1); // Clay
    f.page.presetCombo()->setCurrentIndex(6);
    // The answer that the services give in place of a colour dialog. It stays set, so a second
    // click on the button answers with the same colour.
    f.services.colourAnswer = QColor(QStringLiteral("#a0b0c0"));

    f.page.findChild<QPushButton *>(button)->click();

    const tarvelo::ProjectState &state = f.document.state();
    Ids ids;
    for (const tarvelo::Material &material : state.materials)
        ids.push_back(material.id);
    QCOMPARE(ids, idsAfter);
    // A click is one step even when it changes both the library and the regions, as Delete does.
    QCOMPARE(f.undoStack.count(), 1);
    QCOMPARE(f.undoStack.text(0), step);
    QCOMPARE(f.page.materialsList()->model()->rowCount(), int(ids.size()));
    // Two fixed entries, Custom and no soil, stand ahead of the materials. With three materials
    // the combo has five entries and the new one is at index 4; after Delete there are three.
    QCOMPARE(f.regionCombo(1)->count(), 2 + int(ids.size())); // the region combos offer the library
    const tarvelo::Material &last = state.materials.back();
    if (button == QLatin1String("materialsAdd")) {
        QVERIFY(last.name.isEmpty());
        // NaN is the library's mark for a value not set. A new material starts with all three
        // numbers unset but with pore water acting.
        QVERIFY(std::isnan(last.unitWeight) && std::isnan(last.c) && std::isnan(last.phi));
        QVERIFY(last.poreWater);
        QCOMPARE(f.page.selectedMaterialRow(), 2);
        // Column 3 is the unit weight, after the ID, the column without a title and the name. An
        // unset value shows as a dash and not as a number.
        QCOMPARE(f.page.materialsList()->model()->index(2, 3).data().toString(), QStringLiteral("\u2013"));
        QCOMPARE(f.regionCombo(1)->itemText(4), QStringLiteral("(no name, ID 8)"));
    } else if (button == QLatin1String("materialsCopy")) {
        QCOMPARE(last.name, QStringLiteral("Clay copy"));
        QCOMPARE(last.unitWeight, 17.0);
        QCOMPARE(last.c, 12.0);
        QCOMPARE(last.phi, 0.0);
        QVERIFY(last.poreWater);
        QVERIFY(last.colour.isEmpty()); // shown in the default colour of its own id
        QCOMPARE(f.page.selectedMaterialRow(), 2);
    } else if (button == QLatin1String("materialsDelete")) {
        // Its region becomes Custom with the soil values it had.
        QCOMPARE(state.regionMaterialIds, (Ids{-1, -1}));
        // Clay's 17 and 12 stay, not the 18 and 10 the region had before it was given Clay.
        // Deleting a material therefore cuts the link without changing the soil the analysis
        // reads.
        QCOMPARE(state.regions[0].unit_weight, 17.0);
        QCOMPARE(state.regions[0].c, 12.0);
        QCOMPARE(f.regionCombo(0)->currentText(), QStringLiteral("Custom"));
    } else if (button == QLatin1String("materialsPresetAdd")) {
        QCOMPARE(last.name, QStringLiteral("Soft clay (undrained)"));
        QCOMPARE(last.unitWeight, 16.0);
        QCOMPARE(last.c, 15.0);
        QCOMPARE(last.phi, 0.0);
        QVERIFY(last.poreWater);
        QCOMPARE(f.services.statusKind, tarvelo::StatusKind::Info);
        QCOMPARE(f.services.status, QStringLiteral("Added \"Soft clay (undrained)\". Typical values for preliminary "
                                                   "checks. Replace with site data."));
        QCOMPARE(f.page.selectedMaterialRow(), 1); // the new row is not selected
    } else {
        QCOMPARE(f.services.colourTitle, QStringLiteral("Colour of \"Clay\""));
        QCOMPARE(f.services.colourStart, QColor(QStringLiteral("#123456")));
        // The answer was given in small letters and is stored in capitals, so code that compares
        // colour texts has to expect that form.
        QCOMPARE(state.materials[1].colour, QStringLiteral("#A0B0C0"));
        // A colour has no part in the calculation, so the section is redrawn by the path that
        // keeps the results, and the ordinary redraw must not be called.
        QCOMPARE(f.services.redrawsKeepingResults, 1);
        QCOMPARE(f.services.redraws, 0);
        // The answer is still the colour just stored, so this click must add no step. If it did,
        // the single undo below would not get back to the start.
        f.page.findChild<QPushButton *>(button)->click(); // the colour it has already
        QCOMPARE(f.undoStack.count(), 1);
    }

    // Comparing the whole project as text covers the materials, the regions' soil values and their
    // references at once, so a part that the undo forgets shows up here.
    f.undoStack.undo();
    QCOMPARE(f.document.projectToJsonString(), before);
}

// A typed soil value is a finite number within the range a soil can have, or blank (unset); a
// refusal says why, shows the old value again and records nothing. An accepted value reaches
// every region of the open case that uses the material.
void TestMaterialsPage::typedValues_data() {
    // An empty refusal means the text is accepted. The stored column is then the new value, while
    // for a refused text it is the value Sand had before: 19.5, 0 or 33.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<double>("stored"); // NaN: unset
    QTest::addColumn<int>("steps");
    const double unset = std::nan("");
    QTest::newRow("letters") << "materialCohesion"
                             << "abc"
                             << "Cohesion must be a number." << 0.0 << 0;
    // Number parsers commonly accept "nan" and "inf", so a successful parse is not enough. A NaN
    // let through would also read as unset and silently blank the field.
    QTest::newRow("nan") << "materialUnitWeight"
                         << "nan"
                         << "Unit weight must be a number." << 19.5 << 0;
    QTest::newRow("inf") << "materialPhi"
                         << "inf"
                         << "Friction angle must be a number." << 33.0 << 0;
    QTest::newRow("-inf") << "materialCohesion"
                          << "-inf"
                          << "Cohesion must be a number." << 0.0 << 0;
    QTest::newRow("negative unit weight") << "materialUnitWeight"
                                          << "-1"
                                          << "Unit weight must be a number of 0 or more." << 19.5 << 0;
    QTest::newRow("negative cohesion") << "materialCohesion"
                                       << "-5"
                                       << "Cohesion must be a number of 0 or more." << 0.0 << 0;
    // The strength of a soil grows with the tangent of this angle, which has no finite value at 90
    // degrees. This row and the one for 89.999 test the limit from both sides.
    QTest::newRow("phi 90") << "materialPhi"
                            << "90"
                            << "Friction angle must be a number from 0 to 89.999 degrees." << 33.0 << 0;
    QTest::newRow("phi below 0") << "materialPhi"
                                 << "-0.5"
                                 << "Friction angle must be a number from 0 to 89.999 degrees." << 33.0 << 0;
    QTest::newRow("phi just below 90") << "materialPhi"
                                       << "89.999" << QString() << 89.999 << 1;
    // Spaces around the number are ignored and all its decimals are stored, although the field
    // shows only two of them.
    QTest::newRow("more decimals kept") << "materialCohesion"
                                        << " 12.345 " << QString() << 12.345 << 1;
    // The field shows 19.50, so the text differs but the number does not. Comparing numbers and
    // not texts is what keeps an undo step from being recorded.
    QTest::newRow("same number, other form") << "materialUnitWeight"
                                             << "19.5" << QString() << 19.5 << 0;
    QTest::newRow("blank unsets") << "materialUnitWeight"
                                  << "" << QString() << unset << 1;
}

void TestMaterialsPage::typedValues() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    QFETCH(double, stored);
    QFETCH(int, steps);
    MaterialsFixture f;
    f.twoRegionsTwoMaterials();
    // Both regions use Sand, so the loop at the end shows that an accepted value reaches every
    // region of the material and not just the first.
    f.page.applyMaterialToRegion(0, 1);
    f.page.applyMaterialToRegion(1, 1);
    f.document.takeSnapshotBaseline();
    f.page.materialsList()->selectRow(0); // Sand: 19.5, 0, 33
    // The three lambdas capture nothing, so the conditional can turn them all into one type of
    // function pointer. With a capture they would be unrelated types and this would not compile.
    const std::function<double(const tarvelo::Material &)> ofMaterial =
        field == QLatin1String("materialUnitWeight") ? [](const tarvelo::Material &m) { return m.unitWeight; }
        : field == QLatin1String("materialCohesion") ? [](const tarvelo::Material &m) { return m.c; }
                                                     : [](const tarvelo::Material &m) { return m.phi; };
    const std::function<double(const slope_stability::Region &)> ofRegion =
        field == QLatin1String("materialUnitWeight") ? [](const slope_stability::Region &r) { return r.unit_weight; }
        : field == QLatin1String("materialCohesion") ? [](const slope_stability::Region &r) { return r.c; }
                                                     : [](const slope_stability::Region &r) { return r.phi_deg; };
    // Taken after Sand was assigned, so it is Sand's value, for example 19.5 for the unit weight.
    // A blank entry must leave the regions at that number, since they have no way here to be
    // unset.
    const double regionBefore = ofRegion(f.document.state().regions[0]);
    auto *edit = f.page.findChild<QLineEdit *>(field);
    const QString shownBefore = edit->text();

    edit->setText(typed);
    // setText does not send this signal; in use it comes from Return or from leaving the field.
    // Without it the page would not take up the typed text.
    Q_EMIT edit->editingFinished();

    const tarvelo::ProjectState &state = f.document.state();
    const double value = ofMaterial(state.materials[0]);
    // NaN is not equal to itself, so the unset case needs its own test. Other values are compared
    // exactly, because the typed number must be stored without rounding.
    QVERIFY(std::isnan(stored) ? std::isnan(value) : value == stored);
    QCOMPARE(f.undoStack.count(), steps);
    if (steps == 1)
        QCOMPARE(f.undoStack.text(0), QStringLiteral("Edit Material"));
    if (!refusal.isEmpty()) {
        QCOMPARE(f.services.statusKind, tarvelo::StatusKind::Error);
        QCOMPARE(f.services.status, refusal);
        // A refused text is replaced by the one shown before, so the field does not go on showing
        // a value that the material does not have.
        QCOMPARE(edit->text(), shownBefore);
    } else {
        QVERIFY(f.services.status.isEmpty());
        // The shown text is rounded and the stored value is not: 89.999 shows as 90.00, although
        // typing 90 is refused.
        QCOMPARE(edit->text(), std::isnan(stored) ? QString() : QLocale::c().toString(stored, 'f', 2));
    }
    // The regions of the material carry the value the analysis reads; an unset value leaves theirs.
    for (const slope_stability::Region &region : state.regions)
        QCOMPARE(ofRegion(region), std::isnan(stored) ? regionBefore : stored);
}

void TestMaterialsPage::poreWaterFlag() {
    MaterialsFixture f;
    f.twoRegionsTwoMaterials();
    f.page.applyMaterialToRegion(1, 7); // Clay: pore water acts
    f.document.takeSnapshotBaseline();
    f.page.materialsList()->selectRow(1);
    auto *poreWater = f.page.findChild<QCheckBox *>(QStringLiteral("materialPoreWater"));
    QVERIFY(poreWater->isChecked());
    // Read just before the click, because the setup may already have caused redraws and only the
    // growth from here counts.
    const int redraws = f.services.redraws;

    poreWater->click();
    QVERIFY(!f.document.state().materials[1].poreWater);
    // The flag exists twice, on the material and on each region. The region's copy has to follow
    // the material's, while region 1, which is Custom, keeps its own.
    QVERIFY(!f.document.state().regions[1].pore_pressure_acts);
    QVERIFY(f.document.state().regions[0].pore_pressure_acts); // Custom
    QCOMPARE(f.services.statusKind, tarvelo::StatusKind::Neutral);
    QCOMPARE(f.services.status,
             QStringLiteral("Pore water switched OFF for \"Clay\". This can only RAISE the factor of "
                            "safety. Recalculate."));
    QCOMPARE(f.undoStack.text(0), QStringLiteral("Material Pore Water Flag"));
    QVERIFY(f.services.redraws > redraws); // the shown results went with it

    poreWater->click();
    QVERIFY(f.document.state().regions[1].pore_pressure_acts);
    QCOMPARE(f.services.status, QStringLiteral("Pore water now acts on \"Clay\"; recalculate."));
    // Each click is a step of its own, so one undo takes back only the second click and the flag
    // returns to off, not to the on it began with.
    f.undoStack.undo();
    QVERIFY(!f.document.state().regions[1].pore_pressure_acts);
}

void TestMaterialsPage::namesStayPlainText() {
    MaterialsFixture f;
    f.twoRegionsTwoMaterials();
    f.page.materialsList()->selectRow(0);
    auto *name = f.page.findChild<QLineEdit *>(QStringLiteral("materialName"));
    name->setText(QStringLiteral("<b>Sand</b> & co"));
    Q_EMIT name->editingFinished();
    QCOMPARE(f.document.state().materials[0].name, QStringLiteral("<b>Sand</b> & co"));
    QCOMPARE(f.undoStack.text(0), QStringLiteral("Edit Material"));
    // The name goes into a tool tip that may be drawn as rich text, so it has to be escaped there.
    // Rendering the tip and finding the tags still readable proves it; unescaped, only "Sand & co"
    // would be left of the first line.
    QCOMPARE(renderedToolTip(f.page.materialsList()->model()->index(0, 2).data(Qt::ToolTipRole).toString()),
             QStringLiteral("<b>Sand</b> & co\nUnit weight 19.5 kN/m3, c 0 kPa, phi 33 deg\nPore water does NOT act"));
    QCOMPARE(f.regionCombo(0)->itemText(2), QStringLiteral("<b>Sand</b> & co"));
    QMenu *menu = f.geometry.buildRegionContextMenu(0, &f.page);
    QMenu *use = nullptr;
    for (QAction *action : menu->actions()) {
        if (action->menu())
            use = action->menu();
    }
    QVERIFY(use);
    // In a menu a single & marks the shortcut letter and is not shown, so the name has to be given
    // with it doubled. The combo above has no such rule and takes the name unchanged.
    QCOMPARE(use->actions().first()->text(), QStringLiteral("<b>Sand</b> && co"));
    // The built menu is the caller's to delete here, and no pointer taken from it may be used
    // afterwards.
    delete menu;

    // A blank name is offered by the id.
    name->setText(QStringLiteral("  "));
    // The name is only spaces and still counts as blank, so the combo falls back to the id and the
    // material can be told apart.
    Q_EMIT name->editingFinished();
    QCOMPARE(f.regionCombo(0)->itemText(2), QStringLiteral("(no name, ID 1)"));
}

void TestMaterialsPage::selectionAndForm() {
    MaterialsFixture f;
    f.twoRegionsTwoMaterials();
    auto *form = f.page.findChild<QWidget *>(QStringLiteral("materialForm"));
    auto *hint = f.page.findChild<QWidget *>(QStringLiteral("materialFormHint"));
    auto *copy = f.page.findChild<QPushButton *>(QStringLiteral("materialsCopy"));
    f.page.materialsList()->selectRow(1);
    QCOMPARE(f.page.selectedMaterialRow(), 1);
    QVERIFY(!form->isHidden());
    QVERIFY(hint->isHidden());
    QVERIFY(copy->isEnabled());
    QCOMPARE(f.page.findChild<QLabel *>(QStringLiteral("materialId"))->text(), QStringLiteral("7"));
    QCOMPARE(f.page.findChild<QLineEdit *>(QStringLiteral("materialCohesion"))->text(), QStringLiteral("12.00"));
    f.page.materialsList()->clearSelection();
    QVERIFY(form->isHidden());
    QVERIFY(!hint->isHidden());
    // Clearing the selection has to undo all three effects of selecting: the form goes, the hint
    // returns and the copy button is disabled again.
    QVERIFY(!copy->isEnabled());

    // Return moves on in the form's order; a field reached so has its text selected.
    f.page.materialsList()->selectRow(0);
    f.page.show();
    // Keyboard focus exists only in an active window, so the checks of focusWidget below would
    // fail on a page not yet shown and activated.
    QVERIFY(QTest::qWaitForWindowActive(&f.page));
    auto *name = f.page.findChild<QLineEdit *>(QStringLiteral("materialName"));
    auto *unitWeight = f.page.findChild<QLineEdit *>(QStringLiteral("materialUnitWeight"));
    auto *phi = f.page.findChild<QLineEdit *>(QStringLiteral("materialPhi"));
    name->setFocus();
    QTest::keyClick(name, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), unitWeight);
    QCOMPARE(unitWeight->selectedText(), QStringLiteral("19.50"));
    phi->setFocus();
    QTest::keyClick(phi, Qt::Key_Return);
    // The friction angle is the last number field, so Return moves on to the check box after it.
    QCOMPARE(QApplication::focusWidget(), f.page.findChild<QWidget *>(QStringLiteral("materialPoreWater")));
    // Return also ends the editing of a field, so this shows that fields left at their old text
    // record no step.
    QCOMPARE(f.undoStack.count(), 0); // nothing was changed on the way
}

// A region takes a material by its combo in the Regions table, by the region form's combo and by
// its menu; the region's soil values (what the analysis reads) follow, and undo gives them back.
void TestMaterialsPage::assignment_data() {
    // The reference is a material's id, or -2 for no soil. Status lines count regions from 1, so
    // R2 is the region at index 1 that the test works on.
    QTest::addColumn<QString>("way");
    QTest::addColumn<int>("reference");
    QTest::addColumn<QString>("status");
    QTest::addColumn<QList<double>>("soil"); // unit weight, c, phi, pore water (0 or 1)
    QTest::newRow("table combo, Sand") << "combo" << 1 << "R2 \u2192 Sand." << QList<double>{19.5, 0, 33, 0};
    QTest::newRow("region form, Clay") << "form" << 7 << "R2 \u2192 Clay." << QList<double>{17, 12, 0, 1};
    QTest::newRow("menu, Sand") << "menu" << 1 << "R2 \u2192 Sand." << QList<double>{19.5, 0, 33, 0};
    // No soil brings no values of its own, so the numbers are those the region had from the start:
    // 18, 10, 25 with pore water acting.
    QTest::newRow("menu, no soil keeps the values")
        << "menu" << -2 << "R2 \u2192 No soil." << QList<double>{18, 10, 25, 1};
}

void TestMaterialsPage::assignment() {
    QFETCH(QString, way);
    QFETCH(int, reference);
    QFETCH(QString, status);
    QFETCH(QList<double>, soil);
    MaterialsFixture f;
    f.twoRegionsTwoMaterials();
    const std::string before = f.document.projectToJsonString();

    if (way == QLatin1String("combo")) {
        // findData turns the reference into a row of the combo. Changing the current index is
        // enough here, because the combo in the table reacts to the change itself.
        f.regionCombo(1)->setCurrentIndex(f.regionCombo(1)->findData(reference));
    } else if (way == QLatin1String("form")) {
        f.geometry.regionsTable()->selectRow(1);
        auto *combo = f.geometry.findChild<QComboBox *>(QStringLiteral("regionMaterial"));
        // activated is sent only when a user picks an entry, not when the index is set by code, so
        // the test sends it in the user's place.
        Q_EMIT combo->activated(combo->findData(reference));
    } else {
        QMenu *menu = f.geometry.buildRegionContextMenu(1, &f.page);
        const QString text = reference == -2 ? QStringLiteral("(No soil, excluded)")
                                             : tarvelo::findMaterial(f.document.state().materials, reference)->name;
        QAction *chosen = nullptr;
        for (QAction *action : menu->actions()) {
            // The materials sit one level down in a submenu. Actions without a submenu give an
            // empty list, so the search passes over them.
            for (QAction *entry : action->menu() ? action->menu()->actions() : QList<QAction *>{}) {
                if (entry->text() == text)
                    chosen = entry;
            }
        }
        QVERIFY(chosen);
        chosen->trigger();
        delete menu;
    }

    const tarvelo::ProjectState &state = f.document.state();
    QCOMPARE(state.regionMaterialIds, (Ids{-1, reference}));
    const slope_stability::Region &region = state.regions[1];
    // Pore water is folded in as 1 or 0 so that one comparison covers all the soil values the
    // region took over.
    QCOMPARE((QList<double>{region.unit_weight, region.c, region.phi_deg, region.pore_pressure_acts ? 1.0 : 0.0}),
             soil);
    QCOMPARE(state.regions[0].unit_weight, 18.0);
    QCOMPARE(f.regionCombo(1)->currentData().toInt(), reference);
    QCOMPARE(f.services.statusKind, tarvelo::StatusKind::Done);
    QCOMPARE(f.services.status, status);
    QCOMPARE(f.undoStack.count(), 1);
    QCOMPARE(f.undoStack.text(0), QStringLiteral("Assign Material to Region"));

    // Choosing the same again, in one case, does nothing.
    f.page.assignRegionMaterial(1, reference);
    // The count stays at 1, so choosing a region's present material records no empty step. With
    // "Apply to all cases" ticked the same call does have work to do, as applyToAllCases shows.
    QCOMPARE(f.undoStack.count(), 1);

    f.undoStack.undo();
    QCOMPARE(f.document.projectToJsonString(), before);
}

void TestMaterialsPage::dragOntoTheSection() {
    MaterialsFixture f;
    f.twoRegionsTwoMaterials();
    // Two rectangles, each 10 wide and 5 high, stand side by side. In the points used below, (5,
    // 2.5) lies in the left one, index 0, (15, 2.5) in the right one, index 1, and (40, 30) in
    // neither.
    canvasscene::setLayerBoundaries(f.canvas,
                                    {{{0, 0}, {10, 0}, {10, 5}, {0, 5}}, {{10, 0}, {20, 0}, {20, 5}, {10, 5}}});
    f.canvas.resize(600, 400);
    f.canvas.show();
    // Fitting the view depends on the size of the canvas, so it comes after the resize. The screen
    // points worked out later rest on this view.
    f.canvas.zoomToExtent();
    f.page.resize(330, 600);
    f.page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f.canvas));
    QVERIFY(QTest::qWaitForWindowExposed(&f.page));
    QWidget *viewport = f.page.materialsList()->viewport();
    const QPoint sandCell = f.page.materialsList()->visualRect(f.page.materialsList()->model()->index(0, 2)).center();
    // Global coordinates are needed because the drag starts in one window and ends over another:
    // section to canvas pixel first, then to the screen.
    const auto onCanvas = [&f](double x, double y) {
        return f.canvas.mapToGlobal(f.canvas.worldToScreen(x, y).toPoint());
    };
    // Leaves the drag open with the button down, so each use must end with a release, Escape or
    // endMaterialDrag. The first move is one pixel, too short to count as a drag, and the second
    // goes all the way to the target.
    const auto startDrag = [&](double x, double y) {
        QTest::mousePress(viewport, Qt::LeftButton, {}, sandCell);
        sendMove(viewport, viewport->mapToGlobal(sandCell + QPoint(1, 0)));
        QVERIFY(!f.page.materialDragging()); // below the start distance the list keeps the move
        sendMove(viewport, onCanvas(x, y));
        QVERIFY(f.page.materialDragging());
    };

    // Dropped on region 2.
    startDrag(15, 2.5);
    QCOMPARE(f.page.materialDropRegion(), 1);
    // The page and the canvas each hold the target, and the canvas needs it to mark the region.
    // Both count from 0, while the tip says R2.
    QCOMPARE(f.canvas.editingState().dropTargetRegion, 1);
    QCOMPARE(f.page.materialDragTip(), QStringLiteral("Sand \u2192 R2"));
    QVERIFY(QApplication::overrideCursor());
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::DragCopyCursor);
    // The release goes to the list's viewport and not to the canvas, because the widget that got
    // the press keeps the mouse until the button is up.
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, viewport->mapFromGlobal(onCanvas(15, 2.5)));
    QCOMPARE(f.document.state().regionMaterialIds, (Ids{-1, 1}));
    QCOMPARE(f.document.state().regions[1].phi_deg, 33.0);
    QCOMPARE(f.services.status, QStringLiteral("R2 \u2192 Sand."));
    QCOMPARE(f.undoStack.text(0), QStringLiteral("Assign Material to Region"));
    QCOMPARE(f.canvas.editingState().dropTargetRegion, -1);
    // The override cursor holds for the whole application, so one that is left behind would show
    // over every window after the drop.
    QVERIFY(!QApplication::overrideCursor());

    // Dropped beside the section: nothing changes, and the status line says so in its own colour.
    startDrag(40, 30);
    QCOMPARE(f.page.materialDropRegion(), -1);
    QCOMPARE(f.page.materialDragTip(), QStringLiteral("Sand: drop it on a region"));
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::ForbiddenCursor);
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, viewport->mapFromGlobal(onCanvas(40, 30)));
    QCOMPARE(f.services.status, QStringLiteral("Nothing changed: drop a material on a region to use it there."));
    QVERIFY(f.services.plainStatus);
    // Still the one step of the first drop; a drop that misses records nothing.
    QCOMPARE(f.undoStack.count(), 1);

    // Escape ends a drag without a word.
    f.services.status.clear();
    startDrag(5, 2.5);
    QCOMPARE(f.canvas.editingState().dropTargetRegion, 0);
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Sent straight to the list, so the test does not depend on which window has the focus.
    QApplication::sendEvent(f.page.materialsList(), &escape);
    QVERIFY(!f.page.materialDragging());
    QCOMPARE(f.canvas.editingState().dropTargetRegion, -1);
    QVERIFY(f.page.materialDragTip().isEmpty());
    QVERIFY(!QApplication::overrideCursor());
    // The button is still down after Escape, so its release comes later and over the left region.
    // It must be ignored: the references stay {-1, 1} and no status appears.
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, viewport->mapFromGlobal(onCanvas(5, 2.5)));
    QVERIFY(f.services.status.isEmpty());
    QCOMPARE(f.document.state().regionMaterialIds, (Ids{-1, 1}));

    // A material without a name drags as it is named.
    f.document.edit().materials[0].name.clear();
    // The name was cleared in the document directly, so the list has to be filled again before the
    // drag can see it.
    f.page.refreshMaterialsTable();
    startDrag(40, 30);
    QCOMPARE(f.page.materialDragTip(), QStringLiteral(": drop it on a region"));
    // Ends the drag by a direct call, since no release follows, so that none is still open when
    // the fixture goes.
    f.page.endMaterialDrag(false);
}

// "Apply to all cases" gives the region the material in every case whose stored state has the
// region; it counts the cases it changed and names those it could not change.
void TestMaterialsPage::applyToAllCases() {
    // Builds four cases: the open one, one that has Clay in region 2, one with no regions and one
    // with a single region. The closed ones are held as project text, so a change to them has to
    // read, alter and write that text.
    MaterialsFixture f;
    f.twoRegionsTwoMaterials();
    tarvelo::ProjectState other = f.document.state();
    tarvelo::applyMaterialToRegion(other, 1, 7); // Case 2's region 2 has Clay
    tarvelo::ProjectState oneRegion = f.document.state();
    oneRegion.regions.resize(1);
    // The references run in step with the regions by index, so both lists are cut to the same
    // length.
    oneRegion.regionMaterialIds.resize(1);
    std::vector<tarvelo::AnalysisCase> cases(4);
    const char *names[] = {"Case 1", "Case 2", "Case 3", "Case 4"};
    for (std::size_t k = 0; k < cases.size(); ++k)
        cases[k].name = QString::fromLatin1(names[k]);
    cases[0].state = f.document.projectToJsonString();
    cases[1].state = tarvelo::projectToJsonString(other);
    // A case whose regions are not laid out like the screen's (the document holds only states that read).
    cases[2].state = R"({"format": "slope_stability_project", "geometry": {"points": [], "regions": []}})";
    cases[3].state = tarvelo::projectToJsonString(oneRegion);
    // The second argument makes Case 1 the open case; its state is the one on the screen.
    f.document.setCases(cases, 0);
    f.document.takeSnapshotBaseline();

    // Unticked: the open case only.
    f.regionCombo(1)->setCurrentIndex(f.regionCombo(1)->findData(1));
    // With several cases the status says which one was changed. In assignment, where no cases are
    // set up, it ends after the material's name.
    QCOMPARE(f.services.status, QStringLiteral("R2 \u2192 Sand in Case 1 only."));
    QCOMPARE(f.document.cases()[1].state, cases[1].state);

    // Ticked: choosing the region's material again spreads it.
    f.page.applyAllCasesBox()->setChecked(true);
    // The open case has Sand already, but here the call must not stop early, because the other
    // cases may still have something else.
    f.page.assignRegionMaterial(1, 1);
    QCOMPARE(f.services.status,
             QStringLiteral("R2 \u2192 Sand in 2 of 4 cases (Case 2 had Clay); could not change Case 3, Case 4."));
    QCOMPARE(f.undoStack.count(), 2);
    QCOMPARE(f.undoStack.text(1), QStringLiteral("Assign Material to Region"));
    // A closed case keeps only its text, so it is read back to check it. The soil values must have
    // arrived along with the reference, because they are what the analysis reads.
    const tarvelo::ProjectState reached = tarvelo::projectFromJsonString(f.document.cases()[1].state);
    QCOMPARE(reached.regionMaterialIds, (Ids{-1, 1}));
    QCOMPARE(reached.regions[1].unit_weight, 19.5);
    QCOMPARE(reached.regions[1].c, 0.0);
    QCOMPARE(reached.regions[1].phi_deg, 33.0);
    QVERIFY(!reached.regions[1].pore_pressure_acts);
    QCOMPARE(f.document.cases()[2].state, cases[2].state);
    QCOMPARE(f.document.cases()[3].state, cases[3].state);

    // Every case reachable: "in all".
    f.document.editCases().resize(2);
    // The cases were cut down directly, without an undo step, so a new baseline is needed for the
    // undo below to come back to two cases.
    f.document.takeSnapshotBaseline();
    f.regionCombo(0)->setCurrentIndex(f.regionCombo(0)->findData(7));
    // The box is still ticked. Region 1 of Case 2 was Custom before, and the status names no
    // earlier material for it.
    QCOMPARE(f.services.status, QStringLiteral("R1 \u2192 Clay in all 2 cases."));
    QCOMPARE(tarvelo::projectFromJsonString(f.document.cases()[1].state).regionMaterialIds, (Ids{7, 1}));

    // Undo gives the other case its state back.
    f.undoStack.undo();
    // One undo reaches into a closed case as well. Region 1 is Custom again there, while region 2
    // keeps the Sand from the step before.
    QCOMPARE(tarvelo::projectFromJsonString(f.document.cases()[1].state).regionMaterialIds, (Ids{-1, 1}));
}

void TestMaterialsPage::applyToAllCasesBoxesAgree() {
    // Reads the store afresh at each call, so the checks see what was written and not what a box
    // shows.
    const auto stored = [] {
        return tarvelo::preferencesStore().value(QStringLiteral("materials/apply_to_all_cases"));
    };
    {
        // This fixture ends with the block, so the one built after it can know the choice only
        // from the preferences.
        MaterialsFixture f;
        QCheckBox *regionsBox = f.geometry.applyAllCasesRegions();
        QCheckBox *materialsBox = f.page.applyAllCasesBox();
        QCOMPARE(regionsBox->toolTip(),
                 QStringLiteral("A material chosen for a region is used there in every case; unticked, in the open "
                                "case only"));
        f.page.mirrorApplyAllCases(regionsBox);
        QVERIFY(!regionsBox->isChecked() && !materialsBox->isChecked());
        // An invalid value means nothing was written yet. Joining the two boxes must not store a
        // choice the user has not made.
        QVERIFY(!stored().isValid());

        regionsBox->setChecked(true);
        QVERIFY(materialsBox->isChecked());
        QCOMPARE(stored().toBool(), true);
        QSignalSpy regionsToggled(regionsBox, &QCheckBox::toggled);
        materialsBox->setChecked(false);
        QVERIFY(!regionsBox->isChecked());
        // The other box is brought into line without sending toggled. If it did send it, its own
        // handler would answer a change that came from its partner.
        QCOMPARE(regionsToggled.count(), 0);
        QCOMPARE(stored().toBool(), false);
        // Leaves true in the store. The boxes start unticked without a stored choice, so finding
        // them ticked later proves that it was read.
        materialsBox->setChecked(true);
    }
    // The next start shows the stored choice in both boxes.
    MaterialsFixture f;
    f.page.mirrorApplyAllCases(f.geometry.applyAllCasesRegions());
    QVERIFY(f.page.applyAllCasesBox()->isChecked());
    QVERIFY(f.geometry.applyAllCasesRegions()->isChecked());
    QVERIFY(f.page.applyMaterialToAllCases());
}

// "New material..." on a region makes the material, links the region to it and opens the
// region's soil dialog on it, so that what is typed there becomes the new material's values.
void TestMaterialsPage::newMaterialFromTheRegionMenu() {
    MaterialsFixture f;
    f.twoRegionsTwoMaterials();
    const std::size_t before = f.document.state().materials.size();
    QString title;
    QString label;
    std::vector<double> shown;
    // Queued before the menu entry is triggered and run while the dialog is open. The locals
    // captured by reference are safe to use because trigger returns only after the dialog has
    // closed.
    QTimer::singleShot(0, this, [&] {
        auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        title = dialog->windowTitle();
        // Read before anything is set, so that these are the dialog's starting values.
        for (const char *name : {"unitWeight", "cohesion", "phi"})
            shown.push_back(dialog->findChild<QDoubleSpinBox *>(QString::fromLatin1(name))->value());
        for (const QLabel *text : dialog->findChildren<QLabel *>()) {
            if (text->text().startsWith(QStringLiteral("Material ")))
                label = text->text();
        }
        dialog->findChild<QLineEdit *>(QStringLiteral("name"))->setText(QStringLiteral("Gravel"));
        dialog->findChild<QDoubleSpinBox *>(QStringLiteral("unitWeight"))->setValue(21.0);
        dialog->findChild<QDoubleSpinBox *>(QStringLiteral("phi"))->setValue(38.0);
        // Cohesion is left untouched on purpose, so the last check can tell whether a value that
        // was only shown is stored too.
        dialog->accept();
    });
    QMenu *menu = f.geometry.buildRegionContextMenu(1, &f.page);
    QAction *newMaterial = menu->findChild<QAction *>(QStringLiteral("regionMenuNewMaterial"));
    QVERIFY(newMaterial);
    newMaterial->trigger();
    delete menu;

    const tarvelo::ProjectState &state = f.document.state();
    QCOMPARE(state.materials.size(), before + 1);
    const tarvelo::Material &made = state.materials.back();
    QCOMPARE(state.regionMaterialIds[1], made.id);
    QCOMPARE(title, QStringLiteral("Soil of region 2"));
    // Only the end of the label is compared: it has to name region 2 as a user of the material,
    // which shows that the link was made before the dialog opened.
    QVERIFY2(label.endsWith(QStringLiteral(", used by region(s) 2. A change here changes it for every region and "
                                           "every case that uses it.")),
             qPrintable(label));
    QCOMPARE(made.name, QStringLiteral("Gravel"));
    QCOMPARE(made.unitWeight, 21.0);
    QCOMPARE(made.phi, 38.0);
    // The values typed for the material have to come back to the region linked to it.
    QCOMPARE(state.regions[1].unit_weight, 21.0);
    QCOMPARE(state.regions[1].phi_deg, 38.0);
    // The dialog started from the region's soil, not from each field's largest value, and what
    // it showed and was left alone is the material's too: no blank is left for F5 to refuse.
    QCOMPARE(shown, (std::vector<double>{18.0, 10.0, 25.0}));
    // The 10 comes from the region's own soil, through the dialog, into the material.
    QCOMPARE(made.c, 10.0);
}

// Cancel undoes the whole of "New material...": no material, the region's link as it was and
// no undo step.
void TestMaterialsPage::newMaterialCancelledLeavesNothing() {
    MaterialsFixture f;
    f.twoRegionsTwoMaterials();
    const std::string before = f.document.projectToJsonString();
    const int steps = f.undoStack.count();
    bool opened = false;
    onNextDialog(this, [&](QDialog &dialog) {
        opened = true;
        // A value is typed first, so the test also covers dropping an edit and not just closing an
        // untouched dialog.
        typeInto(dialog, "phi", QStringLiteral("31"));
        clickDialogButton(dialog, QDialogButtonBox::Cancel);
    });
    std::unique_ptr<QMenu> menu(f.geometry.buildRegionContextMenu(1, &f.page));
    menu->findChild<QAction *>(QStringLiteral("regionMenuNewMaterial"))->trigger();
    // Without this the checks below would also pass if the dialog had never opened, since nothing
    // would have changed.
    QVERIFY(opened);
    QCOMPARE(f.document.state().materials.size(), std::size_t(2));
    QCOMPARE(f.document.state().regionMaterialIds, (std::vector<int>{-1, -1}));
    QCOMPARE(f.undoStack.count(), steps);
    QVERIFY(f.document.projectToJsonString() == before);
}

// A number typed beyond a soil field's range is not taken as another number: the field keeps
// its value, says why, and OK keeps the region's soil as it was.
void TestMaterialsPage::soilDialogKeepsATypedValueOutOfRange_data() {
    // The note quotes the label, the typed number, the limit it crossed and the value kept. One
    // row goes above the largest value and one below the smallest.
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("note");
    QTest::newRow("phi") << "phi"
                         << "95"
                         << "Friction angle phi' (deg): 95 is above the largest value allowed here, 89.999, so it "
                            "keeps 25.000.";
    QTest::newRow("unit weight") << "unitWeight"
                                 << "-1"
                                 << "Unit weight (kN/m3): -1 is below the smallest value allowed here, 0, so it "
                                    "keeps 18.000.";
}
void TestMaterialsPage::soilDialogKeepsATypedValueOutOfRange() {
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, note);
    MaterialsFixture f;
    f.twoRegionsTwoMaterials();
    QString shownNote;
    bool stayedOpen = false;
    onNextDialog(this, [&](QDialog &dialog) {
        typeInto(dialog, field.toLatin1().constData(), typed);
        // Return commits the typed text and brings up the note. It must not press OK as well, or
        // the note would be gone with the dialog before it could be read.
        QTest::keyClick(dialog.findChild<QAbstractSpinBox *>(field), Qt::Key_Return);
        stayedOpen = dialog.isVisible();
        // Read while the dialog is open, because its labels do not count as visible after it
        // closes. A hidden note gives an empty text and fails the comparison.
        if (const auto *label = dialog.findChild<QLabel *>(QStringLiteral("typedNumberNote")))
            shownNote = label->isVisible() ? label->text() : QString();
        clickDialogButton(dialog, QDialogButtonBox::Ok);
    });
    openSoilProperties(f, 0);
    QVERIFY(stayedOpen);
    QCOMPARE(shownNote, note);
    const slope_stability::Region &region = f.document.state().regions[0];
    // Both values are checked in both rows, so a refused number must not disturb the other field
    // either.
    QCOMPARE(region.unit_weight, 18.0);
    QCOMPARE(region.phi_deg, 25.0);
}

// After OK the region form's soil line shows the values just set, for the region's own values
// and for a material's.
void TestMaterialsPage::regionSummaryFollowsTheSoilDialog_data() {
    QTest::addColumn<int>("material");
    QTest::newRow("custom") << -1;
    QTest::newRow("material") << 1;
}
void TestMaterialsPage::regionSummaryFollowsTheSoilDialog() {
    QFETCH(int, material);
    MaterialsFixture f;
    f.twoRegionsTwoMaterials();
    // With -1 the region stays Custom and the dialog edits its own values; otherwise it uses Sand
    // and the dialog edits the material behind it.
    if (material != -1)
        f.page.assignRegionMaterial(0, material);
    onNextDialog(this, [&](QDialog &dialog) {
        // Typed over 18, 10, 25 for the Custom region and over 19.5, 0, 33 for Sand. Only the
        // Custom region's cohesion is the same as before, so a line that was not refreshed would
        // show an old friction angle in either row.
        typeInto(dialog, "unitWeight", QStringLiteral("19"));
        typeInto(dialog, "cohesion", QStringLiteral("10"));
        typeInto(dialog, "phi", QStringLiteral("30"));
        clickDialogButton(dialog, QDialogButtonBox::Ok);
    });
    openSoilProperties(f, 0);
    QCOMPARE(f.document.state().regions[0].phi_deg, 30.0);
    const auto *summary = f.geometry.findChild<QLabel *>(QStringLiteral("regionSoil"));
    QVERIFY(summary);
    // The line is only matched in parts, so its wording and decimals may vary around the three
    // values. On a failure the whole line is printed.
    QVERIFY2(summary->text().startsWith(QStringLiteral("γ 19")), qPrintable(summary->text()));
    QVERIFY2(summary->text().contains(QStringLiteral("c 10")), qPrintable(summary->text()));
    QVERIFY2(summary->text().contains(QStringLiteral("φ 30")), qPrintable(summary->text()));
}

// Widgets need a QApplication, and this macro creates one before the tests run. The include after
// it brings in the meta-object code for a Q_OBJECT class defined in a source file, without which
// the test would not link.
QTEST_MAIN(TestMaterialsPage)
#include "tst_materialspage.moc"
