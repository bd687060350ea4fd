// The display preferences travel through the document: a widget change records its step, undo
// and redo put the widgets and the canvas back, and a loaded project sets them without a step.
#include "WindowTestCase.h"

#include "app/MainWindow.h"
#include "canvas/SlopeCanvas.h"
#include "document/ProjectDocument.h"
#include "widgets/SegmentedControl.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QUndoStack>
#include <QtTest>

#include <nlohmann/json.hpp>

#include <functional>

namespace {

// Checks that the display preferences live in the project document and so pass through the undo
// stack. Each test changes a widget, triggers an action or loads a project, then compares widgets,
// canvas and the number of recorded steps. Those counts are absolute, so a test needs a window
// whose undo stack starts empty. The mask has its 17 low bits set, and it is what the canvas shows
// again once Hide All is undone.
constexpr unsigned kAll = 0x1ffff;

// Gives null when no descendant has both the type T and this object name. Most callers use the
// result at once, so the names here must follow those the window sets.
template <typename T> T *child(MainWindow &window, const char *name) {
    return window.findChild<T *>(QString::fromLatin1(name));
}

// A segment clicked, as the user clicks it.
void clickSegment(tarvelo::SegmentedControl *segments, int index) {
    // The index counts the descendants named "segment" in the order findChildren returns them, and
    // at() needs it to be in range.
    segments->findChildren<QAbstractButton *>(QStringLiteral("segment")).at(index)->click();
}

} // namespace

class TestViewPrefs : public WindowTestCase {
    Q_OBJECT

private Q_SLOTS:
    void hideAllUndoesAndRedoes();
    void widgetChangeRecordsItsStepAndUndoes_data();
    void widgetChangeRecordsItsStepAndUndoes();
    void loadedPrefsSetTheWidgetsWithoutAStep();
};

// One trigger must change the view mask and the separate same-material edges flag as a single
// step, so one undo has to bring back both.
void TestViewPrefs::hideAllUndoesAndRedoes() {
    QAction *hideAll = child<QAction>(*window_, "viewGroupsHideAll");
    QVERIFY(hideAll);
    hideAll->trigger();
    // 0x500 has only bits 8 and 10 set, so 15 of the 17 bits go off. Bit 4 is among them, which is
    // why showGroup4 reads unchecked after the redo.
    QCOMPARE(window_->canvas()->viewChoices().viewGroups, 0x500u);
    QCOMPARE(window_->document()->state().view.viewGroups, 0x500u); // axes and region names stay on
    QUndoStack *stack = window_->undoStack();
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->text(0), QStringLiteral("Hide All"));

    stack->undo();
    QCOMPARE(window_->canvas()->viewChoices().viewGroups, kAll);
    QVERIFY(child<QCheckBox>(*window_, "showGroup4")->isChecked());
    QVERIFY(child<QCheckBox>(*window_, "showRegionLabels")->isChecked());
    QVERIFY(window_->canvas()->viewChoices().sameMaterialEdgesShown);
    QCOMPARE(stack->count(), 1); // applying the state recorded nothing

    stack->redo();
    QCOMPARE(window_->canvas()->viewChoices().viewGroups, 0x500u);
    QVERIFY(!child<QCheckBox>(*window_, "showGroup4")->isChecked());
    QVERIFY(!child<QCheckBox>(*window_, "showRegionLabels")->isChecked());
    QVERIFY(!window_->canvas()->viewChoices().sameMaterialEdgesShown);
    QCOMPARE(stack->count(), 1);
}

// Each change is made by the user's path; `shown` reads the widget and the canvas together.
struct Change {
    // The text the change must leave on the undo stack.
    QString step;
    std::function<void(MainWindow &)> make;
    // Both states are compared as one string, so what it reads has to differ before and after
    // `make`.
    std::function<QString(MainWindow &)> shown;
};
// Lets a test row carry the struct in a QVariant. The macro has to stand at global scope, after
// the complete type.
Q_DECLARE_METATYPE(Change)

void TestViewPrefs::widgetChangeRecordsItsStepAndUndoes_data() {
    QTest::addColumn<Change>("change");
    // With bit 4 taken out of the full mask, the string goes from "1 131071" to "0 131055".
    QTest::newRow("view group") << Change{QStringLiteral("Show / Hide"),
                                          [](MainWindow &w) { child<QCheckBox>(w, "showGroup4")->click(); },
                                          [](MainWindow &w) {
                                              return QStringLiteral("%1 %2")
                                                  .arg(child<QCheckBox>(w, "showGroup4")->isChecked())
                                                  .arg(w.canvas()->viewChoices().viewGroups);
                                          }};
    QTest::newRow("snap off") << Change{QStringLiteral("Edit parameters"),
                                        [](MainWindow &w) { child<QPushButton>(w, "snapToggle")->click(); },
                                        [](MainWindow &w) {
                                            return QStringLiteral("%1 %2")
                                                .arg(child<QPushButton>(w, "snapToggle")->isChecked())
                                                .arg(w.canvas()->draftingAids().gridSnap);
                                        }};
    QTest::newRow("snap spacing") << Change{QStringLiteral("Edit parameters"),
                                            [](MainWindow &w) {
                                                QLineEdit *edit = child<QLineEdit>(w, "snapSize");
                                                // setText alone does not emit editingFinished, so
                                                // the signal is sent by hand, as if the user had
                                                // left the field.
                                                edit->setText(QStringLiteral("2.5"));
                                                Q_EMIT edit->editingFinished();
                                            },
                                            [](MainWindow &w) {
                                                return QStringLiteral("%1 %2")
                                                    .arg(child<QLineEdit>(w, "snapSize")->text())
                                                    .arg(w.canvas()->draftingAids().snapSpacing);
                                            }};
    // This row reads the combo box alone. The index chosen must not be the one the window starts
    // with, or nothing would change.
    QTest::newRow("region label mode") << Change{
        QStringLiteral("Edit Axis Settings"),
        [](MainWindow &w) { child<QComboBox>(w, "regionLabelMode")->setCurrentIndex(2); },
        [](MainWindow &w) { return QString::number(child<QComboBox>(w, "regionLabelMode")->currentIndex()); }};
    QTest::newRow("contour isolines") << Change{
        QStringLiteral("Contour Display"),
        [](MainWindow &w) { clickSegment(child<tarvelo::SegmentedControl>(w, "contourDrawSegments"), 1); },
        [](MainWindow &w) {
            return QString::number(child<tarvelo::SegmentedControl>(w, "contourDrawSegments")->isSegmentChecked(1));
        }};
}

void TestViewPrefs::widgetChangeRecordsItsStepAndUndoes() {
    QFETCH(Change, change);
    const QString before = change.shown(*window_);
    change.make(*window_);
    const QString after = change.shown(*window_);
    // Without this, a change that did nothing would pass the comparisons after undo and redo.
    QVERIFY(after != before);
    QUndoStack *stack = window_->undoStack();
    QCOMPARE(stack->count(), 1);
    QCOMPARE(stack->text(0), change.step);
    stack->undo();
    QCOMPARE(change.shown(*window_), before);
    // If undoing made a widget record a step, that step would replace the undone one and the count
    // would still be 1. There would then be nothing to redo, and the next comparison would fail.
    stack->redo();
    QCOMPARE(change.shown(*window_), after);
    QCOMPARE(stack->count(), 1);
}

void TestViewPrefs::loadedPrefsSetTheWidgetsWithoutAStep() {
    // Starts from the window's own project, so that the text stays loadable and only the
    // preferences below differ.
    nlohmann::json project = nlohmann::json::parse(window_->document()->projectToJsonString());
    nlohmann::json &prefs = project["ui_prefs"];
    prefs["snap_enabled"] = false;
    prefs["snap_grid_size"] = 2.0;
    prefs["region_label_mode"] = 1;
    prefs["contour_bands"] = false;
    prefs["computation_table"] = 1;
    prefs["show_same_material_edges"] = false;
    // Clears bit 4 alone: 0x1ffff becomes 0x1ffef.
    prefs["view_groups_17"] = kAll & ~(1u << 4);
    window_->document()->loadProjectFromJsonString(project.dump());

    QVERIFY(!window_->canvas()->draftingAids().gridSnap);
    QCOMPARE(window_->canvas()->draftingAids().snapSpacing, 2.0);
    QVERIFY(!child<QPushButton>(*window_, "snapToggle")->isChecked());
    QCOMPARE(child<QComboBox>(*window_, "regionLabelMode")->currentIndex(), 1);
    QVERIFY(!child<tarvelo::SegmentedControl>(*window_, "contourDrawSegments")->isSegmentChecked(0));
    QCOMPARE(child<QComboBox>(*window_, "computationTableCombo")->currentIndex(), 1);
    QVERIFY(!child<QCheckBox>(*window_, "showSameMaterialEdges")->isChecked());
    QVERIFY(!window_->canvas()->viewChoices().sameMaterialEdgesShown);
    QCOMPARE(window_->canvas()->viewChoices().viewGroups, kAll & ~(1u << 4));
    QVERIFY(!child<QCheckBox>(*window_, "showGroup4")->isChecked());
    // Setting a combo box or check box from code emits its change signals too, so the load has to
    // keep these from being recorded as the user's steps.
    QCOMPARE(window_->undoStack()->count(), 0);
}

QTEST_MAIN(TestViewPrefs)
#include "moc_WindowTestCase.cpp"
#include "tst_viewprefs.moc"
