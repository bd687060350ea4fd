// One set of limits for each quantity, read by every editor of it. A stored value beyond a field's
// limits (a file of another program or an older version) survives every editor that shows it:
// opened and closed with OK, or left alone while a neighbouring field is typed, it is still the
// number the file gave, and the saved file still holds it. And every editor of a quantity has the
// same smallest and largest value and takes the same typed values.
#include "WindowTestCase.h"

#include "app/ProjectFiles.h"
#include "descriptions/TmdReviewDialog.h"
#include "document/ProjectDocument.h"
#include "document/QuantityLimits.h"
#include "import/SketchImportDialog.h"
#include "import/SplitDxfDialog.h"
#include "inputs/GeometryPage.h"
#include "inputs/MaterialsPage.h"
#include "inputs/ReinforcePage.h"
#include "inputs/ReinforcementDialog.h"
#include "inputs/SearchPage.h"
#include "inputs/SectionEditor.h"
#include "inputs/SoilValues.h"
#include "inputs/WaterLineDialog.h"
#include "templates/TemplateDialog.h"
#include "templates/TemplateJobs.h"
#include "widgets/PreciseSpinBox.h"

#include <QAbstractItemDelegate>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QUndoStack>

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>

namespace {

using tarvelo::limits::Range;

// The macro must expand to a string literal: it is joined to the rest of the path at compile time.
const QString kFixture = QStringLiteral(TARVELO_TEST_DATA "/app/values-beyond-limits.tvlp");

// Runs work on the modal dialog that the next call opens, once its event loop runs.
void onNextDialog(QObject *context, std::function<void(QDialog &)> work) {
    // A zero timer fires once an event loop runs, which here is the loop of the dialog that the
    // following call opens. So this has to be called before the click that blocks. The context
    // object cancels the timer if it is destroyed first.
    QTimer::singleShot(0, context, [work] {
        // With no modal dialog open the work is skipped without a failure. Callers therefore start
        // their captured values at something the later comparison rejects, such as 0 where 120 is
        // expected.
        if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
            work(*dialog);
    });
}

// A failed QVERIFY here returns from this helper alone. The failure is recorded, but the caller
// goes on running.
void clickOk(QDialog &dialog) {
    auto *buttons = dialog.findChild<QDialogButtonBox *>();
    QVERIFY(buttons && buttons->button(QDialogButtonBox::Ok));
    // The Return that typeInto sends can already have closed the dialog through its default
    // button, and a hidden dialog must not be clicked a second time.
    if (dialog.isVisible())
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
}

// Types text over what the field shows and ends the edit with Return, as a user does.
void typeInto(QAbstractSpinBox *box, const QString &text) {
    // A null box ends up here when a lookup by name or label found nothing. The test is marked as
    // failed instead of crashing, and checkTyping stops at the next look at currentTestFailed.
    QVERIFY(box);
    box->setFocus();
    // With the old text selected, the first key replaces it. Without this the typed digits would
    // be added to the number already shown.
    box->selectAll();
    // The keys go in one by one, so the field's own validation sees the text as it grows. Calling
    // setValue instead would clamp the number silently and say nothing about what a user can type.
    QTest::keyClicks(box, text);
    // Return makes the box interpret its text and report the edit as finished, which is the moment
    // the value is taken or refused.
    QTest::keyClick(box, Qt::Key_Return);
}

// The same steps for a plain text field. It has no numeric range of its own to read back, so the
// result shows in what gets stored.
void typeInto(QLineEdit *edit, const QString &text) {
    QVERIFY(edit);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// The search goes through all descendants and matches both type and object name. A name that
// exists on another widget type gives null, so a field that is not a QDoubleSpinBox needs its type
// spelled out, as with named<QSpinBox>.
template <class T = QDoubleSpinBox> T *named(const QObject *root, const char *name) {
    return root->findChild<T *>(QString::fromLatin1(name));
}

// The field whose label (its buddy's text) reads text.
QDoubleSpinBox *labelled(const QWidget *root, const QString &text) {
    // The text has to match exactly, units and punctuation included. The first match decides: if
    // its buddy is missing or is not a QDoubleSpinBox, the result is null and no further label is
    // tried.
    for (QLabel *label : root->findChildren<QLabel *>()) {
        if (label->text() == text)
            return qobject_cast<QDoubleSpinBox *>(label->buddy());
    }
    return nullptr;
}

// What a user types into a field of a quantity, and whether the field takes it.
struct Typed {
    // Kept as a plain literal because it serves three times: as the keys typed, as the number
    // expected, and as the message when the check fails.
    const char *text;
    bool taken;
};

// The order of the entries matters, since a refused text must leave the value of the entry before
// it. For c that runs 0, still 0 after -0.5, then 1000000, still 1000000 after -1000, then 20. The
// last entry shows that the field still takes a good value after a refusal.
std::vector<Typed> soilTyping(int which) {
    if (which == tarvelo::SoilFrictionAngle)
        return {{"0", true}, {"89.999", true}, {"-0.5", false}, {"90", false}, {"30", true}};
    return {{"0", true}, {"-0.5", false}, {"1000000", true}, {"-1000", false}, {"20", true}};
}

// Both ends are inclusive, so ±10000000 is taken while one more, or half a metre more on the
// negative side, is refused. After 10000001 the value must still be 10000000.
const std::vector<Typed> kCoordinateTyping = {
    {"10000000", true}, {"10000001", false}, {"-10000000", true}, {"-10000000.5", false}, {"12.5", true}};

// An editor of one quantity as the test drives it: its number box (none for a table cell or a
// text field), how a typed text reaches it, and the value it then holds or stored.
struct Editor {
    // Left null, the comparison of smallest and largest value in checkTyping is skipped and the
    // typed values alone decide.
    QAbstractSpinBox *box = nullptr;
    // Brings one text into the editor and finishes the edit. When it returns, value must already
    // give the outcome.
    std::function<void(const QString &)> type;
    // Reads the document where the editor writes to it, and the field or dialog itself where
    // nothing is stored yet.
    std::function<double()> value;
};

// Drives any editor through its two functions, so fields, table cells and whole dialogs meet the
// same list of typed values. The limits are compared first, before typing changes anything.
void checkTyping(const Editor &editor, const Range &range, const std::vector<Typed> &typing) {
    // qobject_cast gives null for a null box too, so editors without one pass over the range
    // check.
    if (auto *real = qobject_cast<QDoubleSpinBox *>(editor.box)) {
        QCOMPARE(real->minimum(), range.min);
        QCOMPARE(real->maximum(), range.max);
    }
    for (const Typed &typed : typing) {
        // Read again before each entry, because a refused text is measured against what the
        // previous entry left and not against the starting value.
        const double before = editor.value();
        editor.type(QString::fromLatin1(typed.text));
        // A QVERIFY that fails inside the editor's own function returns from that function alone.
        // Without this check the loop would go on typing into an editor that is not there.
        if (QTest::currentTestFailed())
            return;
        const double expected = typed.taken ? QString::fromLatin1(typed.text).toDouble() : before;
        // An exact comparison is meant: the expected number is parsed from the very text that was
        // typed, so rounding in the field would show as a failure.
        QVERIFY2(editor.value() == expected, typed.text);
    }
}

// Used for the names of the test rows. Anything other than unit weight or cohesion is named phi,
// the same fallback the soilOf functions have.
QString soilName(int which) {
    return which == tarvelo::SoilUnitWeight ? QStringLiteral("unit weight")
           : which == tarvelo::SoilCohesion ? QStringLiteral("c")
                                            : QStringLiteral("phi");
}

// The three overloads read the same quantity from a material, a region and a reinforcement
// element, whose members have different names. A test can then carry a single index through all
// its editors.
double soilOf(const tarvelo::Material &material, int which) {
    return which == tarvelo::SoilUnitWeight ? material.unitWeight
           : which == tarvelo::SoilCohesion ? material.c
                                            : material.phi;
}

double soilOf(const slope_stability::Region &region, int which) {
    return which == tarvelo::SoilUnitWeight ? region.unit_weight
           : which == tarvelo::SoilCohesion ? region.c
                                            : region.phi_deg;
}

// For an element these are the numbers of the Ito-Matsui soil, not those of a region it passes
// through.
double soilOf(const slope_stability::Reinforcement &element, int which) {
    return which == tarvelo::SoilUnitWeight ? element.ito_gamma
           : which == tarvelo::SoilCohesion ? element.ito_c
                                            : element.ito_phi_deg;
}

// Lists the element's numbers in a fixed order, so that one comparison covers them together and a
// change in any of the listed ones fails it. The type and capacity_mode are not part of the list.
std::vector<double> numbersOf(const slope_stability::Reinforcement &e) {
    return {e.x1,
            e.y1,
            e.x2,
            e.y2,
            e.capacity,
            e.bond_diameter,
            e.bond_stress,
            e.tendon_area,
            e.tendon_fy,
            e.tendon_capacity,
            e.anchor_spacing,
            e.bond_length,
            e.shear_capacity,
            e.shear_reduction,
            e.pile_shear_capacity,
            e.pile_spacing,
            e.ito_D2,
            e.ito_c,
            e.ito_phi_deg,
            e.ito_gamma};
}

} // namespace

// Drives the real window and its dialogs with keys and clicks, then reads the result from the
// document. Slots ending in _data supply the rows for the slot of the same name, and that slot
// picks its branch by the row's editor text. A name must therefore be the same in both places; one
// without a branch ends in QFAIL. Rows that need stored values open a fresh copy of the fixture
// first.
class TestQuantityLimits : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void storedValuesSurviveTheirEditors_data();
    void storedValuesSurviveTheirEditors();
    void savedFileKeepsEveryStoredValue();
    void soilEditorsShareOneSetOfLimits_data();
    void soilEditorsShareOneSetOfLimits();
    void coordinateEditorsShareOneSetOfLimits_data();
    void coordinateEditorsShareOneSetOfLimits();
    void editsCarryingAPointBeyondTheLimitsAreRefused_data();
    void editsCarryingAPointBeyondTheLimitsAreRefused();

private:
    // The fixture opened from a copy of it in the test's folder (a save must not reach the source
    // tree).
    void openFixture() {
        path_ = folder_.filePath(QStringLiteral("values-beyond-limits.tvlp"));
        // QFile::copy does not overwrite, so the copy left by the previous row has to go first. On
        // the first row there is nothing to remove, and that result is ignored.
        QFile::remove(path_);
        QVERIFY(QFile::copy(kFixture, path_));
        // The copy takes over the permissions of its source. From a read-only source tree it would
        // be read-only too, and the save in savedFileKeepsEveryStoredValue could not write to it.
        QFile::setPermissions(path_, QFile::ReadOwner | QFile::WriteOwner);
        QString error;
        QVERIFY2(window_->projectFiles()->openProjectFile(path_, &error), qPrintable(error));
    }
    // Returned by reference, so a call made after an edit reads the document as it then is. Values
    // needed for a before-and-after comparison must be copied.
    const tarvelo::ProjectState &state() const { return window_->document()->state(); }
    // Region 1 of material 1 "Clay" (18, 10, 25) and region 2 with its own soil (19, 5, 30).
    void twoSoilRegions() {
        // Writes straight into the state, so the window knows nothing of it until notifyChanged
        // and the refresh calls below.
        tarvelo::ProjectState &edit = window_->document()->edit();
        // Each entry is an id, x and y. They form two rectangles 5 high, from x = 0 to 10 and from
        // 10 to 20, which share the edge between points 2 and 3.
        edit.points = {{1, 0, 0}, {2, 10, 0}, {3, 10, 5}, {4, 0, 5}, {5, 20, 0}, {6, 20, 5}};
        slope_stability::Region first;
        first.id = 1;
        first.point_ids = {1, 2, 3, 4};
        // Copied for the remaining members. Id, corners and soil numbers are then replaced, so the
        // second region differs from the first in everything the tests read.
        slope_stability::Region second = first;
        second.id = 2;
        second.point_ids = {2, 5, 6, 3};
        second.unit_weight = 19;
        second.c = 5;
        second.phi_deg = 30;
        edit.regions = {first, second};
        // Both regions start without a material. The list runs parallel to regions and needs one
        // entry for each.
        edit.regionMaterialIds = {-1, -1};
        edit.materials = {{1, QStringLiteral("Clay"), 18, 10, 25, true, QString()}};
        window_->document()->notifyChanged(tarvelo::ProjectDocument::Section | tarvelo::ProjectDocument::Materials);
        window_->parts().materialsPage->refreshMaterialsTable();
        // Takes the region's row and the material's id. Region row 1 is left at -1, and so keeps
        // its own 19, 5 and 30.
        window_->parts().materialsPage->assignRegionMaterial(0, 1);
        // Last, so that the table's cells exist and show the final soil values when a test writes
        // into them.
        window_->parts().geometryPage->refreshRegionsTable();
    }
    // The region form's "Soil properties..." for region row `row`.
    void openSoilProperties(int row) {
        tarvelo::GeometryPage *geometry = window_->parts().geometryPage;
        // The button acts on the selected region, so the row has to be selected before the button
        // is looked at or clicked.
        geometry->regionsTable()->selectRow(row);
        auto *button = geometry->findChild<QPushButton *>(QStringLiteral("regionSoilProperties"));
        QVERIFY(button && button->isEnabled());
        // The dialog runs inside this click, which returns after it has closed. Work on the dialog
        // has to be queued with onNextDialog beforehand.
        button->click();
    }

    // Lives as long as the test object and takes its files with it. The rows share path_ within
    // it.
    QTemporaryDir folder_;
    QString path_;
};

// Each row opens an editor of values the fixture holds beyond the fields' limits and leaves
// them untouched: the editor shows them as the file gives them, and they are still those numbers
// afterwards. Row "soil dialog of a material" is the issue's: a unit weight of 120 that the soil
// dialog showed as 100.000 and wrote back as 100 on OK.
void TestQuantityLimits::storedValuesSurviveTheirEditors_data() {
    QTest::addColumn<QString>("editor");
    for (const char *editor :
         {"soil dialog of a material", "soil dialog of a region's own soil", "reinforcement dialog", "trial circle",
          "moment axis", "entry-exit ranges", "slip limits", "grid, depth and mass filter", "contour scale"})
        QTest::newRow(editor) << QString::fromLatin1(editor);
}

void TestQuantityLimits::storedValuesSurviveTheirEditors() {
    QFETCH(QString, editor);
    openFixture();
    QUndoStack *undo = window_->undoStack();
    // Closing a dialog with OK and nothing changed must not leave an undo step, so the count is
    // compared again afterwards.
    const int steps = undo->count();
    tarvelo::SearchPage *search = window_->parts().searchPage;

    if (editor == QLatin1String("soil dialog of a material")) {
        // Filled while the dialog is open and compared after it has closed. If no dialog came up,
        // the zeros fail against 120, 10 and 95.
        double shown[3] = {0, 0, 0};
        onNextDialog(this, [&](QDialog &dialog) {
            shown[0] = named(&dialog, "unitWeight")->value();
            shown[1] = named(&dialog, "cohesion")->value();
            shown[2] = named(&dialog, "phi")->value();
            clickOk(dialog);
        });
        openSoilProperties(0);
        QCOMPARE(shown[0], 120.0);
        QCOMPARE(shown[1], 10.0);
        QCOMPARE(shown[2], 95.0);
        const tarvelo::Material &material = state().materials[0];
        QCOMPARE(material.unitWeight, 120.0);
        QCOMPARE(material.c, 10.0);
        QCOMPARE(material.phi, 95.0);
        // The region carries its own copy of its material's numbers, so a clamped value could slip
        // in here even with the material unchanged.
        QCOMPARE(state().regions[0].unit_weight, 120.0);
        QCOMPARE(state().regions[0].phi_deg, 95.0);
        QCOMPARE(undo->count(), steps);
    } else if (editor == QLatin1String("soil dialog of a region's own soil")) {
        double shown = 0;
        onNextDialog(this, [&](QDialog &dialog) {
            shown = named(&dialog, "unitWeight")->value();
            clickOk(dialog);
        });
        openSoilProperties(1);
        QCOMPARE(shown, -3.0);
        // Region row 1 has its own soil, so OK writes to the region and not to a material. Its -3
        // is below the smallest unit weight that can be typed.
        QCOMPARE(state().regions[1].unit_weight, -3.0);
        QCOMPARE(state().regions[1].c, 25.0);
        QCOMPARE(state().regions[1].phi_deg, 30.0);
        QCOMPARE(undo->count(), steps);
    } else if (editor == QLatin1String("reinforcement dialog")) {
        // A copy, taken before the dialog opens, because OK writes to the same element.
        const std::vector<double> before = numbersOf(state().reinforcements[0]);
        auto *table = window_->findChild<QTableWidget *>(QStringLiteral("reinforcementsTable"));
        table->selectRow(0);
        double shownLength = 0;
        onNextDialog(this, [&](QDialog &dialog) {
            QDoubleSpinBox *length =
                labelled(&dialog, QStringLiteral("Bond length (m, 0 = all beyond the slip surface)"));
            QVERIFY(length);
            shownLength = length->value();
            clickOk(dialog);
        });
        window_->findChild<QPushButton *>(QStringLiteral("reinforcementEdit"))->click();
        QCOMPARE(shownLength, 2000.0);
        // The values as the file gave them, beyond the fields' limits: an end at -15000, a
        // capacity of -5, a bonded length of 2000, a spacing of 0.001, a reduction factor of
        // 200 and an Ito-Matsui soil of c 200000, phi 95 and unit weight 1500.
        QCOMPARE(numbersOf(state().reinforcements[0]), before);
    } else if (editor == QLatin1String("trial circle")) {
        QCOMPARE(named(window_.get(), "circleCenterX")->value(), 5000.0);
        QCOMPARE(named(window_.get(), "circleRadius")->value(), 0.001);
        // The slice count is the neighbour being typed. Ending that edit must not write the circle
        // back with numbers squeezed into the fields' limits.
        typeInto(named<QSpinBox>(window_.get(), "sliceCountSpin"), QStringLiteral("25"));
        QCOMPARE(state().analysis.sliceCount, 25);
        QCOMPARE(state().analysis.trialCircle.xc, 5000.0);
        QCOMPARE(state().analysis.trialCircle.r, 0.001);
    } else if (editor == QLatin1String("moment axis")) {
        QCOMPARE(named(window_.get(), "slipAxisXSpin")->value(), 2e7);
        // The X field is left alone. Its 2e7 is twice the coordinate limit and must remain when Y
        // is written.
        typeInto(named(window_.get(), "slipAxisYSpin"), QStringLiteral("31"));
        QCOMPARE(state().analysis.slipSurface.axisY, 31.0);
        QCOMPARE(state().analysis.slipSurface.axisX, 2e7);
    } else if (editor == QLatin1String("entry-exit ranges")) {
        // Typing one range number writes all eight.
        QCOMPARE(named(search, "entryExitLeftX1")->value(), -2e7);
        typeInto(named(search, "entryExitRightX2"), QStringLiteral("45"));
        // The eight numbers lie four to a side, so the left side's X1 is index 0 and the right
        // side's X2 is index 6.
        QCOMPARE(state().analysis.search.entryExit.ranges[6], 45.0);
        QCOMPARE(state().analysis.search.entryExit.ranges[0], -2e7);
    } else if (editor == QLatin1String("slip limits")) {
        // Typing one limit writes both.
        QCOMPARE(named(search, "leftLimitSpin")->value(), -2e7);
        typeInto(named(search, "rightLimitSpin"), QStringLiteral("35"));
        QCOMPARE(state().analysis.filters.limitRight, 35.0);
        QCOMPARE(state().analysis.filters.limitLeft, -2e7);
    } else if (editor == QLatin1String("grid, depth and mass filter")) {
        QCOMPARE(named(search, "gridXcMinSpin")->value(), -5000.0);
        QCOMPARE(named(search, "depthMinSpin")->value(), -5000.0);
        QCOMPARE(named(search, "minSlidingAreaSpin")->value(), 200000.0);
        typeInto(named(search, "gridXcMaxSpin"), QStringLiteral("12"));
        // Not the same thing as depthMinSpin above: this one is stored as minSlidingDepth among
        // the filters, the other as depthMinY in the search. The two edits cover both places where
        // these fields write.
        typeInto(named(search, "minDepthSpin"), QStringLiteral("0.2"));
        QCOMPARE(state().analysis.search.gridXcMax, 12.0);
        QCOMPARE(state().analysis.search.gridXcMin, -5000.0);
        QCOMPARE(state().analysis.search.depthMinY, -5000.0);
        QCOMPARE(state().analysis.filters.minSlidingDepth, 0.2);
        QCOMPARE(state().analysis.filters.minSlidingArea, 200000.0);
    } else if (editor == QLatin1String("contour scale")) {
        // Typing one number of the scale writes all three.
        QCOMPARE(named(window_.get(), "contourMinSpin")->value(), 1.234);
        QCOMPARE(named(window_.get(), "contourMaxSpin")->value(), 150.0);
        typeInto(named(window_.get(), "contourIntervalSpin"), QStringLiteral("0.2"));
        QCOMPARE(state().view.contourInterval, 0.2);
        // The third decimal has to survive as well. Stored again after rounding to two decimals,
        // 1.234 would become 1.23 and fail here.
        QCOMPARE(state().view.contourFsMin, 1.234);
        QCOMPARE(state().view.contourFsMax, 150.0);
    } else {
        // Catches a row whose name matches no branch, which would otherwise pass without checking
        // anything.
        QFAIL("no such editor");
    }
}

// Opened and saved at once, the file still holds every number it held: none was changed by
// being shown.
void TestQuantityLimits::savedFileKeepsEveryStoredValue() {
    openFixture();
    QVERIFY(window_->projectFiles()->saveProjectAsking(false));
    QFile saved(path_);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    const nlohmann::json file = nlohmann::json::parse(saved.readAll().toStdString());
    QFile given(kFixture);
    QVERIFY(given.open(QIODevice::ReadOnly));
    // Both files are compared as parsed values, so spacing, the order of keys, or 120 against
    // 120.0 make no difference.
    const nlohmann::json fixture = nlohmann::json::parse(given.readAll().toStdString());
    // JSON pointers into the file. Some lead to a single number, but /reinforcements/0 is a whole
    // element and is compared with everything in it.
    for (const char *pointer : {"/materials/0/unit_weight", "/materials/0/phi_deg", "/geometry/regions/0/unit_weight",
                                "/geometry/regions/1/unit_weight", "/reinforcements/0", "/trial_circle/xc",
                                "/trial_circle/r", "/slip_surface/axis_x", "/search/entry_exit/left",
                                "/search/grid_manual/xc_min", "/search/depth_manual/min_depth_y",
                                "/ui_prefs/slip_limit_left", "/ui_prefs/min_sliding_area", "/ui_prefs/contour_fs_min",
                                "/ui_prefs/contour_fs_max", "/ui_prefs/contour_interval", "/ui_prefs/snap_grid_size"}) {
        const nlohmann::json::json_pointer at(pointer);
        // Checked first because at() throws on a missing key. This way the failure names the
        // pointer that was lost.
        QVERIFY2(file.contains(at), pointer);
        QVERIFY2(file.at(at) == fixture.at(at),
                 qPrintable(QStringLiteral("%1: %2 saved, %3 given")
                                .arg(QLatin1String(pointer), QString::fromStdString(file.at(at).dump()),
                                     QString::fromStdString(fixture.at(at).dump()))));
    }
}

// Every editor of unit weight, c and phi keeps to the same limits: a box reads them back as its
// smallest and largest value, and each takes and refuses the same typed values.
void TestQuantityLimits::soilEditorsShareOneSetOfLimits_data() {
    QTest::addColumn<QString>("editor");
    QTest::addColumn<int>("which");
    for (const char *editor : {"Materials page", "Regions table", "soil dialog", "reinforcement dialog, Ito-Matsui",
                               "template, Ito-Matsui rows", "description review", "typed-in section layers"}) {
        // Seven editors by three quantities give 21 rows, so a failure names both the editor and
        // the quantity.
        for (int which : {tarvelo::SoilUnitWeight, tarvelo::SoilCohesion, tarvelo::SoilFrictionAngle})
            QTest::addRow("%s, %s", editor, qPrintable(soilName(which))) << QString::fromLatin1(editor) << which;
    }
}

// Each branch builds its editor and describes it in e; the call at the end then runs the same
// check on whichever was chosen.
void TestQuantityLimits::soilEditorsShareOneSetOfLimits() {
    QFETCH(QString, editor);
    QFETCH(int, which);
    // Indexed by which, like the other arrays of three here. They rely on unit weight, c and phi
    // being numbered 0, 1 and 2.
    const char *const boxNames[3] = {"unitWeight", "cohesion", "phi"};
    // Owns the dialogs that are created without a parent, so they are deleted even when a QVERIFY
    // leaves the function early.
    std::unique_ptr<QWidget> owned;
    Editor e;
    if (editor == QLatin1String("Materials page")) {
        twoSoilRegions();
        tarvelo::MaterialsPage *page = window_->parts().materialsPage;
        // The fields show the selected material, so a row must be selected before anything is
        // typed.
        page->materialsList()->selectRow(0);
        const char *const fields[3] = {"materialUnitWeight", "materialCohesion", "materialPhi"};
        QLineEdit *field = named<QLineEdit>(page, fields[which]);
        e.type = [field](const QString &text) { typeInto(field, text); };
        e.value = [this, which] { return soilOf(state().materials[0], which); };
    } else if (editor == QLatin1String("Regions table")) {
        twoSoilRegions();
        QTableWidget *table = window_->parts().geometryPage->regionsTable();
        // Columns 3 to 5 hold unit weight, c and phi. Row 1 is the region with its own soil, so
        // the text goes to the region's numbers and not to a material's.
        e.type = [table, which](const QString &text) { table->item(1, 3 + which)->setText(text); };
        e.value = [this, which] { return soilOf(state().regions[1], which); };
    } else if (editor == QLatin1String("soil dialog")) {
        twoSoilRegions();
        // A dialog for each typed value, closed with OK: what it takes reaches the material.
        auto range = std::make_shared<std::pair<double, double>>();
        e.type = [this, which, &boxNames, range](const QString &text) {
            onNextDialog(this, [&](QDialog &dialog) {
                auto *box = named(&dialog, boxNames[which]);
                *range = {box->minimum(), box->maximum()};
                // Typing ends with Return, which can close the dialog by itself. The limits are
                // therefore read from the box before this line, and clickOk copes with a dialog
                // that is already closed.
                typeInto(box, text);
                clickOk(dialog);
            });
            openSoilProperties(0);
            // The box exists only while its dialog is open, so e.box stays null and the limits are
            // compared here for each typed value.
            QCOMPARE(range->first, tarvelo::soilLimits(which).min);
            QCOMPARE(range->second, tarvelo::soilLimits(which).max);
        };
        e.value = [this, which] { return soilOf(state().materials[0], which); };
    } else if (editor == QLatin1String("reinforcement dialog, Ito-Matsui")) {
        slope_stability::Reinforcement pile;
        pile.type = slope_stability::reinforcement_pile;
        pile.capacity_mode = 4;
        pile.ito_c = 10.0;
        pile.ito_phi_deg = 30.0;
        pile.ito_gamma = 18.0;
        auto *dialog = new tarvelo::ReinforcementDialog(pile);
        owned.reset(dialog);
        const QString labels[3] = {QStringLiteral("Soil gamma (kN/m3)"), QStringLiteral("Soil c (kPa)"),
                                   QStringLiteral("Soil phi (deg)")};
        // If the label's text changes, this is null; the range check is then skipped and typeInto
        // reports the failure.
        e.box = labelled(dialog, labels[which]);
        e.type = [box = e.box](const QString &text) { typeInto(box, text); };
        e.value = [dialog, which] { return soilOf(dialog->element(), which); };
    } else if (editor == QLatin1String("template, Ito-Matsui rows")) {
        auto *dialog = new tarvelo::TemplateDialog;
        owned.reset(dialog);
        dialog->openJob(tarvelo::kJobPilingWall);
        // The second choice switches the Ito-Matsui rows on. The check below that the box is
        // enabled guards this step, since a disabled field takes no keys.
        named<QComboBox>(dialog, "pile_use_ito_matsui")->setCurrentIndex(1);
        const char *const rows[3] = {"pile_ito_gamma", "pile_ito_c", "pile_ito_phi_deg"};
        auto *box = named(dialog, rows[which]);
        QVERIFY(box && box->isEnabled());
        e.box = box;
        e.type = [box](const QString &text) { typeInto(box, text); };
        e.value = [box] { return box->value(); };
    } else if (editor == QLatin1String("description review")) {
        // One soil to edit, and a drawing function that returns a plain grey picture because the
        // drawing plays no part in this check.
        auto *dialog = new tarvelo::TmdReviewDialog(
            nullptr, QStringLiteral("Bank"), {{QStringLiteral("Clay"), QStringLiteral("Clay"), 18.0, 5.0, 25.0}},
            {QStringLiteral("1. Dry")}, {}, [](int, const std::vector<tarvelo::TmdSoilRow> &, QSize) {
                QImage image(40, 20, QImage::Format_RGB32);
                image.fill(Qt::gray);
                return image;
            });
        owned.reset(dialog);
        auto *table = named<QTableWidget>(dialog, "tmdReviewSoils");
        const QModelIndex index = table->model()->index(0, 1 + which);
        QAbstractItemDelegate *delegate = table->itemDelegateForColumn(1 + which);
        QVERIFY(delegate);
        // The delegate is asked for its editor directly, so the same box can be checked for its
        // limits and used again for each typed value. The table's viewport is its parent and
        // deletes it.
        auto *box =
            qobject_cast<QDoubleSpinBox *>(delegate->createEditor(table->viewport(), QStyleOptionViewItem(), index));
        e.box = box;
        // The cell's editor opened on the cell, typed into and closed.
        e.type = [table, delegate, box, index](const QString &text) {
            // Loads the cell's present value first, as opening the cell would. Typing then starts
            // from what the table holds.
            delegate->setEditorData(box, index);
            typeInto(box, text);
            // Writes the box's value into the table, where soils() can read it. Without this the
            // typed number would stay in the box.
            delegate->setModelData(box, table->model(), index);
        };
        e.value = [dialog, which] {
            const tarvelo::TmdSoilRow row = dialog->soils().front();
            return which == tarvelo::SoilUnitWeight ? row.unitWeight : which == tarvelo::SoilCohesion ? row.c : row.phi;
        };
    } else if (editor == QLatin1String("typed-in section layers")) {
        auto *dialog = new SketchImportDialog(nullptr);
        owned.reset(dialog);
        auto *surface = named<QTableWidget>(dialog, "sketchSurfaceTable");
        surface->setRowCount(1);
        surface->setItem(0, 0, new QTableWidgetItem(QStringLiteral("20")));
        surface->setItem(0, 1, new QTableWidgetItem(QStringLiteral("5")));
        auto *layers = named<QTableWidget>(dialog, "sketchLayerTable");
        layers->setRowCount(1);
        const QString start[5] = {QStringLiteral("Clay"), QStringLiteral("10"), QStringLiteral("18"),
                                  QStringLiteral("5"), QStringLiteral("25")};
        for (int column = 0; column < 5; ++column)
            layers->setItem(0, column, new QTableWidgetItem(start[column]));
        // The starting layer must not already give the number message, since that message is what
        // counts as a refusal below. Other reasons for not making the section are allowed.
        QVERIFY2(dialog->blockingMessage().isEmpty() ||
                     !dialog->blockingMessage().contains(QStringLiteral("must be a number")),
                 qPrintable(dialog->blockingMessage()));
        // A value beyond the limits keeps the section from being made, and says why: the layer
        // keeps the value it had for the section that can be made.
        auto kept = std::make_shared<double>(start[2 + which].toDouble());
        // These cells accept any text, so the dialog's message tells whether a value was taken.
        // With phi, 90 brings the message, kept stays at 89.999, and that number goes back into
        // the cell. The 17 digits bring a double back exactly.
        e.type = [dialog, layers, which, kept](const QString &text) {
            layers->item(0, 2 + which)->setText(text);
            if (!dialog->blockingMessage().contains(QStringLiteral("must be a number")))
                *kept = text.toDouble();
            else
                layers->item(0, 2 + which)->setText(QString::number(*kept, 'g', 17));
        };
        e.value = [kept] { return *kept; };
    } else {
        QFAIL("no such editor");
    }
    checkTyping(e, tarvelo::soilLimits(which), soilTyping(which));
}

// Every field and table cell of a place on the section (a coordinate, an elevation, an offset)
// keeps to the same limits.
void TestQuantityLimits::coordinateEditorsShareOneSetOfLimits_data() {
    QTest::addColumn<QString>("editor");
    // One field or cell stands for each editor, for example entryExitRightY2 for the eight numbers
    // of the entry-exit ranges.
    for (const char *editor : {"points table",
                               "water table",
                               "live loads",
                               "slip polyline",
                               "grid shape",
                               "block grid",
                               "text labels",
                               "arrows",
                               "reinforcement dialog",
                               "trial circle centre",
                               "moment axis",
                               "grid of centres",
                               "depth range",
                               "entry-exit ranges",
                               "slip limits",
                               "axis range",
                               "DXF line offset",
                               "Move / Offset",
                               "river levels",
                               "split line placed at",
                               "typed-in section datum"})
        QTest::newRow(editor) << QString::fromLatin1(editor);
}

void TestQuantityLimits::coordinateEditorsShareOneSetOfLimits() {
    QFETCH(QString, editor);
    // The tables below need rows to write into, and the fixture has at least one in each that is
    // used.
    openFixture();
    std::unique_ptr<QWidget> owned;
    Editor e;
    // For table cells: the item is looked up again at each typing, so no pointer to it is held
    // while the table changes. The value comes from the document, which shows that the text was
    // stored.
    const auto cell = [this, &e](QTableWidget *table, int row, int column, std::function<double()> value) {
        QVERIFY(table && table->item(row, column));
        e.type = [table, row, column](const QString &text) { table->item(row, column)->setText(text); };
        e.value = std::move(value);
    };
    // For number boxes: the value is read from the field itself, and the limits are compared too
    // because e.box is set.
    const auto box = [&e](QDoubleSpinBox *field) {
        QVERIFY(field);
        e.box = field;
        e.type = [field](const QString &text) { typeInto(field, text); };
        e.value = [field] { return field->value(); };
    };
    tarvelo::SearchPage *search = window_->parts().searchPage;
    if (editor == QLatin1String("points table")) {
        auto *points = named<QTableView>(window_.get(), "pointsTable");
        QVERIFY(points);
        // Point 9 is in no region: it can go anywhere.
        e.type = [points](const QString &text) { points->model()->setData(points->model()->index(8, 1), text); };
        // Row 8 is point 9, and column 1 is its x, after the id.
        e.value = [this] { return state().points[8].x; };
    } else if (editor == QLatin1String("water table")) {
        // A point of the water table is a pair of x and elevation, so column 1 is the second of
        // the pair.
        cell(named<QTableWidget>(window_.get(), "waterTableTable"), 0, 1,
             [this] { return state().water.waterTablePoints[0].second; });
    } else if (editor == QLatin1String("live loads")) {
        cell(named<QTableWidget>(window_.get(), "liveLoadsTable"), 0, 0,
             [this] { return state().liveLoads[0].x_start; });
    } else if (editor == QLatin1String("slip polyline")) {
        cell(named<QTableWidget>(window_.get(), "slipPolylineTable"), 0, 1,
             [this] { return state().analysis.slipSurface.points[0].y; });
    } else if (editor == QLatin1String("grid shape")) {
        cell(named<QTableWidget>(search, "gridPolygonTable"), 0, 0,
             [this] { return state().analysis.search.gridPolygonPoints[0].x; });
    } else if (editor == QLatin1String("block grid")) {
        auto *grids = named<QTableView>(search, "blockGridView");
        QVERIFY(grids);
        e.type = [grids](const QString &text) { grids->model()->setData(grids->model()->index(0, 0), text); };
        e.value = [this] { return state().analysis.search.blockLeft.ul_x; };
    } else if (editor == QLatin1String("text labels")) {
        cell(search->textAnnotationTable(), 0, 0, [this] { return state().textAnnotations[0].x; });
    } else if (editor == QLatin1String("arrows")) {
        cell(search->arrowAnnotationTable(), 0, 0, [this] { return state().arrowAnnotations[0].x1; });
    } else if (editor == QLatin1String("reinforcement dialog")) {
        auto *dialog = new tarvelo::ReinforcementDialog(slope_stability::Reinforcement{});
        owned.reset(dialog);
        box(named(dialog, "reinfX1"));
    } else if (editor == QLatin1String("trial circle centre")) {
        box(named(window_.get(), "circleCenterX"));
    } else if (editor == QLatin1String("moment axis")) {
        // Y and not X, which the fixture fills with 2e7, a number beyond the limits checked here.
        box(named(window_.get(), "slipAxisYSpin"));
    } else if (editor == QLatin1String("grid of centres")) {
        box(named(search, "gridYcMaxSpin"));
    } else if (editor == QLatin1String("depth range")) {
        box(named(search, "depthMaxSpin"));
    } else if (editor == QLatin1String("entry-exit ranges")) {
        box(named(search, "entryExitRightY2"));
    } else if (editor == QLatin1String("slip limits")) {
        // The right limit, because the fixture's left one is -2e7 and so already beyond the
        // limits.
        box(named(search, "rightLimitSpin"));
    } else if (editor == QLatin1String("axis range")) {
        // Automatic range is switched off first, so that the smallest x is a number the user
        // types.
        named<QCheckBox>(window_.get(), "axisXAuto")->setChecked(false);
        box(named(window_.get(), "axisXMin"));
    } else if (editor == QLatin1String("DXF line offset")) {
        box(named(window_.get(), "drawBarDxfDx"));
    } else if (editor == QLatin1String("Move / Offset")) {
        // This dialog does not block: the call returns with it still open, so it can be driven
        // directly without onNextDialog.
        window_->parts().sectionEditor->onMoveOffset();
        QDialog *dialog = window_->parts().sectionEditor->moveOffsetDialog();
        QVERIFY(dialog);
        // With this choice x is a place on the section and falls under the coordinate limits.
        named<QRadioButton>(dialog, "toPoint")->setChecked(true);
        box(named(dialog, "x"));
    } else if (editor == QLatin1String("river levels")) {
        // A ground line falling from 15 to 5 over 50 m. The three levels, 10, 8 and 6, all lie
        // between those heights.
        tarvelo::WaterLineSection section;
        section.ground = {{0.0, 15.0}, {50.0, 5.0}};
        section.xMax = 50.0;
        section.yMin = -5.0;
        section.yMax = 15.0;
        auto *dialog = new WaterLineDialog(section, tarvelo::WaterLevels{10.0, 8.0, 6.0});
        owned.reset(dialog);
        box(named(dialog, "waterHWL"));
    } else if (editor == QLatin1String("split line placed at")) {
        // The function passed in supplies the path that a file chooser would give, so the click on
        // the open button below finds its file without another dialog.
        auto *dialog = new tarvelo::SplitDxfDialog(
            nullptr, [] { return QStringLiteral(TARVELO_TEST_DATA "/import/split_layers.dxf"); });
        owned.reset(dialog);
        named<QPushButton>(dialog, "dxfSplitOpen")->click();
        named<QRadioButton>(dialog, "dxfPlacePoint")->setChecked(true);
        // Placing by a point is chosen first, then typing that point in. After both, the x field
        // is looked up.
        named<QRadioButton>(dialog, "dxfPlaceTyped")->setChecked(true);
        box(named(dialog, "dxfPlaceX"));
    } else if (editor == QLatin1String("typed-in section datum")) {
        auto *dialog = new SketchImportDialog(nullptr);
        owned.reset(dialog);
        box(named(dialog, "sketchDatum"));
    } else {
        QFAIL("no such editor");
    }
    checkTyping(e, tarvelo::limits::coordinate, kCoordinateTyping);
}

// An edit that would carry a point beyond the coordinate limits (where no field or cell could show
// it and take it back) is refused with a sentence, and nothing moves.
void TestQuantityLimits::editsCarryingAPointBeyondTheLimitsAreRefused_data() {
    // The second column is the full text expected in the status line, so a change of wording in
    // the application has to be made here too.
    QTest::addColumn<QString>("edit");
    QTest::addColumn<QString>("sentence");
    QTest::newRow("reinforcement length") << "reinforcement length"
                                          << "L 2000000 m would put the element's far end beyond ±10000000 m.";
    QTest::newRow("Move / Offset")
        << "Move / Offset"
        << "This move would take a point beyond ±10000000 m, where no coordinate goes. Nothing was moved.";
}

void TestQuantityLimits::editsCarryingAPointBeyondTheLimitsAreRefused() {
    QFETCH(QString, edit);
    QFETCH(QString, sentence);
    openFixture();
    if (edit == QLatin1String("reinforcement length")) {
        // An anchor 10 m long, pointing right, its first end 9000 km out.
        slope_stability::Reinforcement &anchor = window_->document()->edit().reinforcements[0];
        // Set directly in the state, to start inside the limits but near the edge. With both ends
        // at the same height, a new length goes entirely into x: 9000000 + 2000000 = 11000000,
        // which is beyond 10000000.
        anchor.x1 = 9e6;
        anchor.x2 = 9e6 + 10.0;
        anchor.y2 = anchor.y1;
        // The table has to show the moved anchor before its length cell is edited.
        window_->parts().reinforcePage->refreshReinforcementsTable();
    }
    // Taken after the setup, so that moving the anchor does not count as a change. The whole
    // project is compared as text, which covers more than the point in question.
    const std::string before = window_->document()->projectToJsonString();
    if (edit == QLatin1String("reinforcement length")) {
        auto *table = window_->findChild<QTableWidget *>(QStringLiteral("reinforcementsTable"));
        // Column 1 is the element's length L. Setting the text stands for a finished cell edit.
        table->item(0, 1)->setText(QStringLiteral("2000000"));
    } else {
        window_->parts().geometryPage->regionsTable()->selectRow(0);
        window_->parts().sectionEditor->onMoveOffset();
        QDialog *dialog = window_->parts().sectionEditor->moveOffsetDialog();
        QVERIFY(dialog);
        typeInto(named(dialog, "dx"), QStringLiteral("10000000"));
        // The shift itself is a permitted number, exactly at the limit. This shows that the field
        // took it, so the refusal that follows comes from the move and not from the field.
        QCOMPARE(named(dialog, "dx")->value(), 1e7);
        QTest::mouseClick(dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Apply), Qt::LeftButton);
    }
    // The reason is read from the window's status line, where both edits report it.
    QCOMPARE(window_->statusLine()->text(), sentence);
    QVERIFY(window_->document()->projectToJsonString() == before);
}

// Creates the QApplication that the widgets need and runs the test slots. The includes after it
// bring in the generated meta-object code; the second is needed because a class with Q_OBJECT is
// defined in this source file rather than in a header.
QTEST_MAIN(TestQuantityLimits)
#include "moc_WindowTestCase.cpp"
#include "tst_quantitylimits.moc"
