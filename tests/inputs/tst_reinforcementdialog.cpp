// The reinforcement element dialog without a window: each capacity mode's values in through the
// fields, out as the element and into a new dialog again, the force or limit it shows, the rules
// between the kind, the mode, the F.S. tick and the greyed fields, and the one-line texts.
#include "../widgets/TestSettings.h"

#include "document/ReinforcementTexts.h"
#include "inputs/ReinforcementDialog.h"
#include "widgets/PreciseSpinBox.h"
#include "widgets/SegmentedControl.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QtTest>

#include <cmath>
#include <map>
#include <memory>

using slope_stability::Reinforcement;
using tarvelo::PreciseSpinBox;
using tarvelo::ReinforcementDialog;
using tarvelo::SegmentedControl;

// Lets Reinforcement travel as a column of test data, through addColumn and QFETCH. The macro has
// to stand outside any namespace, so it sits above the anonymous one.
Q_DECLARE_METATYPE(Reinforcement)

namespace {

using Values = std::map<QString, double>; // field label -> value

// Segments as the tests use them: 0 is an anchor, 1 a pile, 2 a sheet. The lookup goes by object
// name, so renaming the control in the dialog needs the same change here.
SegmentedControl *kindControl(ReinforcementDialog &d) {
    return d.findChild<SegmentedControl *>(QStringLiteral("reinfKind"));
}

// The segment index is the element's capacity_mode and also the index of its page in
// reinfModePages: 0 direct, 1 bonded, 2 sheet, 3 pile shear, 4 Ito-Matsui.
SegmentedControl *modeControl(ReinforcementDialog &d) {
    return d.findChild<SegmentedControl *>(QStringLiteral("reinfMode"));
}

QCheckBox *fosTick(ReinforcementDialog &d) {
    return d.findChild<QCheckBox *>(QStringLiteral("reinfFosDependent"));
}

// For fields that have an object name of their own. The fields known by their form label alone are
// found by field() instead.
PreciseSpinBox *named(ReinforcementDialog &d, const char *name) {
    return d.findChild<PreciseSpinBox *>(QString::fromLatin1(name));
}

// The field of a form row by its label, looked for on the page of `mode` first, then outside
// the pages (the element's ends and the values every mode shares).
PreciseSpinBox *field(ReinforcementDialog &d, int mode, const QString &label) {
    // The page has to be known because labels repeat: "Spacing D1 (m)" stands on both the pile
    // shear and the Ito-Matsui page, each with its own spin box.
    auto *pages = d.findChild<QStackedWidget *>(QStringLiteral("reinfModePages"));
    for (QLabel *candidate : pages->widget(mode)->findChildren<QLabel *>()) {
        // A label's buddy is the field it belongs to. The cast gives null when that buddy is some
        // other kind of widget.
        if (candidate->text() == label)
            return dynamic_cast<PreciseSpinBox *>(candidate->buddy());
    }
    for (QLabel *candidate : d.findChildren<QLabel *>()) {
        // Skipping labels inside the pages keeps a field of another mode from being returned when
        // the asked page has no such label.
        if (candidate->text() == label && !pages->isAncestorOf(candidate))
            return dynamic_cast<PreciseSpinBox *>(candidate->buddy());
    }
    // Null lets the caller report which label was missing.
    return nullptr;
}

// Gives the text even while the label is hidden, so visibility has to be checked separately.
QString itoLine(ReinforcementDialog &d) {
    return d.findChild<QLabel *>(QStringLiteral("reinfItoResult"))->text();
}

// Fields other than the type and the mode keep the record's own defaults. Several expected texts
// below rest on them, such as the spacing of 1.00 m.
Reinforcement element(int type, int mode) {
    Reinforcement e;
    e.type = type;
    e.capacity_mode = mode;
    return e;
}

} // namespace

class TestReinforcementDialog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QtTest runs none of the other slots when initTestCase fails, so no dialog is opened without
    // valid private settings.
    void initTestCase() { QVERIFY(settings_.isValid()); }

    void roundTripOfEveryMode_data();
    void roundTripOfEveryMode();
    void itoMatsuiForceIsTheEnginePressureOverTheHeight();
    void itoMatsuiAsksForAValidRow_data();
    void itoMatsuiAsksForAValidRow();
    void kindSetsTheModeAndTheTick_data();
    void kindSetsTheModeAndTheTick();
    void clickedTickStopsFollowingTheKind();
    void pileTickCanOnlyBeCleared();
    void unusedFieldsAreGreyedWithTheirReason();
    void loadingMendsWhatCannotBeShown();
    void nonFiniteTextIsRefused_data();
    void nonFiniteTextIsRefused();
    void drawOnCanvasAccepts();
    void descriptions_data();
    void descriptions();

private:
    PrivateSettings settings_;
};

void TestReinforcementDialog::roundTripOfEveryMode_data() {
    QTest::addColumn<int>("kind"); // the "Acts as" segment
    QTest::addColumn<int>("mode");
    QTest::addColumn<Values>("values");
    QTest::addColumn<QString>("shown"); // what the dialog works out and shows, when it does
    // These fields lie outside the mode pages, so each row fills them too. The element shear is
    // not 0, which keeps the out-of-plane spacing and the reduction factor in use even in Direct
    // mode.
    const Values shared = {{QStringLiteral("X1 (m)"), 2.5},
                           {QStringLiteral("Y1 (m)"), 12.125},
                           {QStringLiteral("X2 (m)"), 9.75},
                           {QStringLiteral("Y2 (m)"), 4.0},
                           {QStringLiteral("Out-of-plane spacing (m)"), 1.5},
                           {QStringLiteral("Element shear V (kN)"), 20.0},
                           {QStringLiteral("Shear reduction factor"), 1.2}};
    // The row's own values come in by copy and the shared ones are added. Inserting a range into a
    // std::map keeps keys already there, so a row's own value would win over a shared one.
    const auto with = [&shared](Values own) {
        own.insert(shared.begin(), shared.end());
        return own;
    };
    // An empty last column means that no worked-out line is checked for this row.
    QTest::newRow("direct anchor") << 0 << 0 << with({{QStringLiteral("T (kN/m)"), 75.25}}) << QString();
    // Area and fy are both given, so 0.001 x 500000 = 500 kN is the limit, even though the tendon
    // capacity of 300 kN is lower: the two are not compared for the smaller one.
    QTest::newRow("bonded anchor") << 0 << 1
                                   << with({{QStringLiteral("Bond diameter (m, 0 = pullout not checked)"), 0.15},
                                            {QStringLiteral("Bond stress (kPa, 0 = pullout not checked)"), 150.0},
                                            {QStringLiteral("Bond length (m, 0 = all beyond the slip surface)"), 6.0},
                                            {QStringLiteral("Tendon area (m2)"), 0.001},
                                            {QStringLiteral("Tendon fy (kPa)"), 500000.0},
                                            {QStringLiteral("Tendon capacity (kN, 0 = no limit)"), 300.0}})
                                   << QStringLiteral("Structural capacity used: area x fy = 0.001 m2 x 500000.00 kPa "
                                                     "= 500.00 kN (tendon capacity 300.00 kN not used), per element, "
                                                     "divided by the spacing.");
    // The sheet page has no area or fy, so the limit shown is the entered 80 kN. Its label says
    // tensile capacity, but the value is kept in the same tendon_capacity as a bonded anchor's.
    QTest::newRow("sheet") << 2 << 2
                           << with({{QStringLiteral("Bond stress (kPa, 0 = pullout not checked)"), 40.0},
                                    {QStringLiteral("Bond length (m, 0 = all beyond the slip surface)"), 3.5},
                                    {QStringLiteral("Tensile capacity (kN, 0 = no limit)"), 80.0}})
                           << QStringLiteral("Structural capacity used: tendon capacity = 80.00 kN, per element, "
                                             "divided by the spacing.");
    // This row and the dowel share mode 3 and differ in kind, which proves that the kind is stored
    // apart from the mode: type 1 here, type 0 for the dowel.
    QTest::newRow("pile by shear") << 1 << 3
                                   << with({{QStringLiteral("Pile shear V (kN)"), 120.0},
                                            {QStringLiteral("Spacing D1 (m)"), 1.5}})
                                   << QString();
    QTest::newRow("dowel") << 0 << 3
                           << with({{QStringLiteral("Pile shear V (kN)"), 60.0},
                                    {QStringLiteral("Spacing D1 (m)"), 2.0}})
                           << QString();
    // The clear gap of 1.2 m is below the spacing of 2.0 m, so the row is valid and a force is
    // shown. Just the start of the line is given, as the figures have a test of their own.
    QTest::newRow("Ito-Matsui pile") << 1 << 4
                                     << with({{QStringLiteral("Spacing D1 (m)"), 2.0},
                                              {QStringLiteral("Pile shear V (kN, 0 = not checked)"), 500.0},
                                              {QStringLiteral("Clear gap D2 (m)"), 1.2},
                                              {QStringLiteral("Soil c (kPa)"), 10.0},
                                              {QStringLiteral("Soil phi (deg)"), 25.0},
                                              {QStringLiteral("Soil gamma (kN/m3)"), 19.0}})
                                     << QStringLiteral("Soil can hand this row about");
}

void TestReinforcementDialog::roundTripOfEveryMode() {
    QFETCH(int, kind);
    QFETCH(int, mode);
    QFETCH(Values, values);
    QFETCH(QString, shown);
    // The record's own defaults, with an engine-only value the dialog must hand back untouched.
    Reinforcement start;
    start.shear_direction_blend = 0.4;
    ReinforcementDialog dialog(start);
    // The kind goes first because choosing it can change the mode. For the Ito-Matsui row, kind 1
    // moves the mode to 3 and the next line then sets 4; the other way round would depend on which
    // modes the kind keeps.
    kindControl(dialog)->setCurrentIndex(kind);
    modeControl(dialog)->setCurrentIndex(mode);
    for (const auto &[label, value] : values) {
        PreciseSpinBox *spin = field(dialog, mode, label);
        QVERIFY2(spin, qPrintable(label));
        spin->setValue(value);
    }
    // Set after the kind, which changes the tick as well. Anchors and sheets are tested with the
    // tick on, piles with it off.
    fosTick(dialog)->setChecked(kind != 1);
    if (!shown.isEmpty()) {
        // Rows with a text to check have mode 1, 2 or 4, so the last choice here stands for the
        // sheet.
        const auto *line = mode == 4 ? dialog.findChild<QLabel *>(QStringLiteral("reinfItoResult"))
                                     : dialog.findChild<QLabel *>(mode == 1 ? QStringLiteral("reinfStructuralAnchor")
                                                                            : QStringLiteral("reinfStructuralSheet"));
        // Compared by its start because the Ito-Matsui row leaves out the figures that follow.
        QVERIFY2(line->text().startsWith(shown), qPrintable(line->text()));
    }

    const Reinforcement out = dialog.element();
    // A record has no type of its own for a sheet: segment 2 is stored as type 0, and
    // capacity_mode 2 is what tells it from an anchor.
    QCOMPARE(out.type, kind == 1 ? 1 : 0);
    QCOMPARE(out.capacity_mode, mode);
    QCOMPARE(out.fos_dependent, kind != 1);
    QCOMPARE(out.shear_direction_blend, 0.4);
    // Ties each label to the member it should fill. Two members appear under two labels, since the
    // pages word them differently: tendon_capacity and pile_shear_capacity. A label added to the
    // data must be added here too, or at() throws.
    const std::map<QString, double> read = {
        {QStringLiteral("X1 (m)"), out.x1},
        {QStringLiteral("Y1 (m)"), out.y1},
        {QStringLiteral("X2 (m)"), out.x2},
        {QStringLiteral("Y2 (m)"), out.y2},
        {QStringLiteral("T (kN/m)"), out.capacity},
        {QStringLiteral("Bond diameter (m, 0 = pullout not checked)"), out.bond_diameter},
        {QStringLiteral("Bond stress (kPa, 0 = pullout not checked)"), out.bond_stress},
        {QStringLiteral("Bond length (m, 0 = all beyond the slip surface)"), out.bond_length},
        {QStringLiteral("Tendon area (m2)"), out.tendon_area},
        {QStringLiteral("Tendon fy (kPa)"), out.tendon_fy},
        {QStringLiteral("Tendon capacity (kN, 0 = no limit)"), out.tendon_capacity},
        {QStringLiteral("Tensile capacity (kN, 0 = no limit)"), out.tendon_capacity},
        {QStringLiteral("Pile shear V (kN)"), out.pile_shear_capacity},
        {QStringLiteral("Pile shear V (kN, 0 = not checked)"), out.pile_shear_capacity},
        {QStringLiteral("Spacing D1 (m)"), out.pile_spacing},
        {QStringLiteral("Clear gap D2 (m)"), out.ito_D2},
        {QStringLiteral("Soil c (kPa)"), out.ito_c},
        {QStringLiteral("Soil phi (deg)"), out.ito_phi_deg},
        {QStringLiteral("Soil gamma (kN/m3)"), out.ito_gamma},
        {QStringLiteral("Out-of-plane spacing (m)"), out.anchor_spacing},
        {QStringLiteral("Element shear V (kN)"), out.shear_capacity},
        {QStringLiteral("Shear reduction factor"), out.shear_reduction},
    };
    // Compared exactly, without a tolerance: values such as 0.001 and 12.125 have to pass through
    // the fields unrounded.
    for (const auto &[label, value] : values)
        QVERIFY2(read.at(label) == value, qPrintable(label));

    // The element opens again as it was left: the same kind, mode, values and line.
    ReinforcementDialog again(out);
    // For the sheet the segment has to be worked out from type 0 and mode 2, as the record holds
    // no segment number.
    QCOMPARE(kindControl(again)->currentIndex(), kind);
    QCOMPARE(modeControl(again)->currentIndex(), mode);
    QCOMPARE(again.findChild<QStackedWidget *>(QStringLiteral("reinfModePages"))->currentIndex(), mode);
    for (const auto &[label, value] : values)
        QVERIFY2(field(again, mode, label)->value() == value, qPrintable(label));
    QCOMPARE(fosTick(again)->isChecked(), kind != 1);
    const Reinforcement back = again.element();
    QCOMPARE(back.capacity_mode, out.capacity_mode);
    QCOMPARE(back.pile_spacing, out.pile_spacing);
    QCOMPARE(back.bond_length, out.bond_length);
    QCOMPARE(back.tendon_capacity, out.tendon_capacity);
    // One line was worked out from values typed into the fields, the other from the stored
    // element, so both ways must lead to the same force.
    if (mode == 4)
        QCOMPARE(itoLine(again), itoLine(dialog));
}

// Works out the force from the engine's pressure function and compares it with the dialog's text,
// so the dialog cannot drift from what the analysis computes.
void TestReinforcementDialog::itoMatsuiForceIsTheEnginePressureOverTheHeight() {
    Reinforcement pile = element(1, 4);
    pile.y1 = 10.0;
    pile.y2 = 2.0;
    pile.pile_spacing = 2.5;
    pile.ito_D2 = 1.5;
    pile.ito_c = 8.0;
    pile.ito_phi_deg = 30.0;
    pile.ito_gamma = 18.0;
    ReinforcementDialog dialog(pile);
    // The pressure grows linearly with depth, so its mean over the height is that of its ends.
    const double h = 8.0;
    const double top = slope_stability::ito_matsui_pressure(0.0, 2.5, 1.5, 8.0, 30.0, 18.0);
    const double bottom = slope_stability::ito_matsui_pressure(h, 2.5, 1.5, 8.0, 30.0, 18.0);
    // Mean pressure times height. With a linear pressure this equals the integral over the depth,
    // with no error from taking just two points.
    const double force = 0.5 * (top + bottom) * h;
    // Guards the comparison below, which would say little if the engine returned no pressure for
    // these values.
    QVERIFY(force > 0.0);
    // The force per metre of wall is the force per pile divided by D1, here 2.5 m. Both are
    // rounded to one decimal in the text.
    QCOMPARE(itoLine(dialog),
             QStringLiteral("Soil can hand this row about %1 kN per pile, %2 kN per metre of wall at 2.50 m spacing, "
                            "over 8.00 m measured from the top end. The analysis uses only the part above the slip "
                            "surface.")
                 .arg(force, 0, 'f', 1)
                 .arg(force / 2.5, 0, 'f', 1));
    // The dialog is never shown, so isVisible() would be false in any case. isVisibleTo() tells
    // whether the label would appear if the dialog did.
    QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("reinfItoResult"))->isVisibleTo(&dialog));
    // Another mode hides the line.
    modeControl(dialog)->setCurrentIndex(3);
    QVERIFY(!dialog.findChild<QLabel *>(QStringLiteral("reinfItoResult"))->isVisibleTo(&dialog));
}

// Each row breaks one condition and keeps the others, so each condition is tested by itself. The
// first end is at level 5 in the test, so y2 = 0 leaves a height of 5 m.
void TestReinforcementDialog::itoMatsuiAsksForAValidRow_data() {
    QTest::addColumn<double>("d1");
    QTest::addColumn<double>("d2");
    QTest::addColumn<double>("y2");
    QTest::newRow("gap wider than the spacing") << 2.0 << 2.5 << 0.0;
    QTest::newRow("no gap") << 2.0 << 0.0 << 0.0;
    // Here the gap is fine, 1.0 m in a spacing of 2.0 m, but y2 = 5 equals y1 and the height is 0.
    QTest::newRow("ends at one level") << 2.0 << 1.0 << 5.0;
}

void TestReinforcementDialog::itoMatsuiAsksForAValidRow() {
    QFETCH(double, d1);
    QFETCH(double, d2);
    QFETCH(double, y2);
    Reinforcement pile = element(1, 4);
    pile.y1 = 5.0;
    pile.y2 = y2;
    pile.pile_spacing = d1;
    pile.ito_D2 = d2;
    pile.ito_phi_deg = 20.0;
    ReinforcementDialog dialog(pile);
    // One text covers the three cases, and it takes the place of the force.
    QCOMPARE(itoLine(dialog),
             QStringLiteral("Enter D1, a smaller D2, and two ends at different levels to see the force this row can "
                            "take."));
}

void TestReinforcementDialog::kindSetsTheModeAndTheTick_data() {
    QTest::addColumn<Reinforcement>("start");
    QTest::addColumn<bool>("added");
    QTest::addColumn<QList<int>>("kinds"); // chosen in this order
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<bool>("tickEnabled");
    // Starts with the tick off, so that a tick seen later must have been set by choosing a kind.
    Reinforcement fresh = element(0, 0);
    fresh.fos_dependent = false;
    Reinforcement tickedAnchor = element(0, 0);
    tickedAnchor.fos_dependent = true;
    // Choosing the sheet moves the mode to 2 and turns the tick on, although the new element
    // started with it off.
    QTest::newRow("new element as a sheet") << fresh << true << QList<int>{2} << 2 << true << true;
    QTest::newRow("new element, sheet then pile") << fresh << true << QList<int>{2, 1} << 3 << false << false;
    // A pile takes the tick off and greys it, also for an element that was stored with the tick
    // on.
    QTest::newRow("anchor with the tick, to a pile") << tickedAnchor << false << QList<int>{1} << 3 << false << false;
    // The way back does not undo everything: the tick returns, but the mode stays at 3, as an
    // anchor with pile shear is a valid dowel.
    QTest::newRow("and back to an anchor") << tickedAnchor << false << QList<int>{1, 0} << 3 << true << true;
    // Mode 4 already suits a pile, so it is kept. Other modes tested here move to 3 when the pile
    // is chosen.
    QTest::newRow("pile keeps Ito-Matsui") << element(0, 4) << false << QList<int>{1} << 4 << false << false;
    // Mode 2 belongs to the sheet, so leaving the sheet for an anchor falls back to mode 0.
    QTest::newRow("sheet to anchor is direct") << element(0, 2) << false << QList<int>{0} << 0 << true << true;
}

void TestReinforcementDialog::kindSetsTheModeAndTheTick() {
    QFETCH(Reinforcement, start);
    QFETCH(bool, added);
    QFETCH(QList<int>, kinds);
    QFETCH(int, mode);
    QFETCH(bool, ticked);
    QFETCH(bool, tickEnabled);
    ReinforcementDialog dialog(start);
    // The flag is a plain member set after construction, so it has to be in place before the first
    // kind is chosen.
    dialog.newElement = added;
    // Each choice applies its rules to the result of the one before, so the order in the data
    // matters.
    for (int kind : kinds)
        kindControl(dialog)->setCurrentIndex(kind);
    QCOMPARE(modeControl(dialog)->currentIndex(), mode);
    QCOMPARE(fosTick(dialog)->isChecked(), ticked);
    QCOMPARE(fosTick(dialog)->isEnabled(), tickEnabled);
}

void TestReinforcementDialog::clickedTickStopsFollowingTheKind() {
    Reinforcement fresh = element(0, 0);
    fresh.fos_dependent = false;
    ReinforcementDialog dialog(fresh);
    dialog.newElement = true;
    // click() acts as the user would and emits clicked(), which setChecked() does not. This is
    // what makes the tick the user's own choice.
    fosTick(dialog)->click();
    QVERIFY(fosTick(dialog)->isChecked());
    // Goes to the sheet and back to the anchor, so the tick has two chances to be overwritten.
    kindControl(dialog)->setCurrentIndex(2);
    kindControl(dialog)->setCurrentIndex(0);
    QVERIFY(fosTick(dialog)->isChecked());
}

// A stored pile may carry the tick. The dialog shows it as stored and lets the user clear it,
// after which the box is greyed and cannot be ticked again.
void TestReinforcementDialog::pileTickCanOnlyBeCleared() {
    Reinforcement pile = element(1, 3);
    pile.fos_dependent = true;
    ReinforcementDialog dialog(pile);
    QCheckBox *tick = fosTick(dialog);
    QVERIFY(tick->isChecked());
    QVERIFY(tick->isEnabled());
    QCOMPARE(tick->toolTip(), QStringLiteral("SLOPE/W never divides a pile's force by the factor of safety"));
    tick->click();
    QVERIFY(!tick->isChecked());
    QVERIFY(!tick->isEnabled());
    QVERIFY(!dialog.element().fos_dependent);
}

void TestReinforcementDialog::unusedFieldsAreGreyedWithTheirReason() {
    // Direct mode with an element shear of 0 leaves three fields without a use: the spacing, the
    // reduction factor and the pullout spread.
    ReinforcementDialog dialog(element(0, 0));
    PreciseSpinBox *spacing = named(dialog, "reinfSpacing");
    PreciseSpinBox *reduction = named(dialog, "reinfShearReduction");
    auto *spread = dialog.findChild<QCheckBox *>(QStringLiteral("reinfDistributePullout"));
    QVERIFY(!spacing->isEnabled());
    QVERIFY(!reduction->isEnabled());
    QVERIFY(!spread->isEnabled());
    // The three tooltips share this start, which names the kind and the mode, and then differ in
    // what the field would be used for.
    const QString reason = QStringLiteral("Not used when Acts as = Anchor and Capacity = Direct");
    QCOMPARE(spacing->toolTip(),
             reason + QStringLiteral(": it divides a bond's forces and the element shear V, and the "
                                     "element shear V is 0."));
    QCOMPARE(reduction->toolTip(), reason + QStringLiteral(": it divides a pile's V and the element shear V, and the "
                                                           "element shear V is 0."));
    QCOMPARE(spread->toolTip(), reason + QStringLiteral(": only a bond's pullout is spread."));
    QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("reinfNote"))
                ->text()
                .contains(QStringLiteral("Element shear V is 0: no extra shear at the crossing.")));

    // A shear above 0 gives the spacing and the reduction factor something to divide, so both wake
    // up and the spacing loses its explanation.
    named(dialog, "reinfShear")->setValue(5.0);
    QVERIFY(spacing->isEnabled());
    QVERIFY(reduction->isEnabled());
    QVERIFY(spacing->toolTip().isEmpty());
    // A bond mode uses the spacing and the spread whatever the shear.
    named(dialog, "reinfShear")->setValue(0.0);
    // The shear is back at 0, so the bond mode alone must account for what is enabled now. The
    // reduction factor stays grey because neither a pile's V nor an element shear is there to
    // divide.
    modeControl(dialog)->setCurrentIndex(1);
    QVERIFY(spacing->isEnabled());
    QVERIFY(spread->isEnabled());
    QVERIFY(!reduction->isEnabled());
    QVERIFY(dialog.findChild<QLabel *>(QStringLiteral("reinforcementKind"))
                ->text()
                .startsWith(QStringLiteral("This is an Anchor (bonded). \"Sheet\" is an anchor")));
}

// A mode the dialog has no page for opens on Direct, and a reduction factor of 0 (read as 1 by
// the analysis) shows as 1. A number beyond a field's limits (a file of another program) is shown
// as it is. Both come back as stored unless the user changes the field: OK on what was opened
// writes nothing else.
void TestReinforcementDialog::loadingMendsWhatCannotBeShown() {
    // The pages stand for modes 0 to 4, so 9 has none.
    Reinforcement odd = element(0, 9);
    odd.shear_reduction = 0.0;
    odd.capacity = -5.0;
    ReinforcementDialog dialog(odd);
    QCOMPARE(modeControl(dialog)->currentIndex(), 0);
    QCOMPARE(named(dialog, "reinfShearReduction")->value(), 1.0);
    QCOMPARE(field(dialog, 0, QStringLiteral("T (kN/m)"))->value(), -5.0);
    Reinforcement back = dialog.element();
    // Unlike the two numbers, the mode is not handed back as stored: 9 has become 0.
    QCOMPARE(back.capacity_mode, 0);
    // The field shows 1 but the element still says 0, so an untouched field returns the stored
    // value and not the shown one.
    QCOMPARE(back.shear_reduction, 0.0);
    QCOMPARE(back.capacity, -5.0);
    // Once changed, the fields' own values are what the element gets.
    named(dialog, "reinfShearReduction")->setValue(1.25);
    field(dialog, 0, QStringLiteral("T (kN/m)"))->setValue(30.0);
    back = dialog.element();
    QCOMPARE(back.shear_reduction, 1.25);
    QCOMPARE(back.capacity, 30.0);
}

void TestReinforcementDialog::nonFiniteTextIsRefused_data() {
    QTest::addColumn<QString>("typed");
    QTest::newRow("nan") << QStringLiteral("nan");
    QTest::newRow("inf") << QStringLiteral("inf");
    // 1e400 is beyond the largest double, about 1.8e308, so reading it as a number overflows,
    // although the text looks like an ordinary number.
    QTest::newRow("huge") << QStringLiteral("1e400");
}

void TestReinforcementDialog::nonFiniteTextIsRefused() {
    QFETCH(QString, typed);
    Reinforcement e = element(0, 0);
    e.capacity = 50.0;
    ReinforcementDialog dialog(e);
    PreciseSpinBox *t = field(dialog, 0, QStringLiteral("T (kN/m)"));
    // Selecting the text first makes the typing replace the 50 instead of adding to it.
    t->selectAll();
    // Sends one key at a time, so the field can turn down single characters as it would for a
    // user.
    QTest::keyClicks(t, typed);
    // Makes the spin box read its text now, without waiting for Enter or a loss of focus.
    t->interpretText();
    // Whether the old 50 is kept or a limit is taken is left open: the result has to be finite and
    // no more than 1000000.
    QVERIFY(std::isfinite(dialog.element().capacity));
    QVERIFY(dialog.element().capacity <= 1000000.0);
}

void TestReinforcementDialog::drawOnCanvasAccepts() {
    ReinforcementDialog dialog(element(0, 0));
    QPushButton *draw = dialog.findChild<QPushButton *>(QStringLiteral("reinfDrawOnCanvas"));
    QCOMPARE(draw->toolTip(), QStringLiteral("Close this and click the element's two ends on the section"));
    draw->click();
    // Drawing also closes the dialog as accepted, so the caller has to look at this flag to tell
    // it from a plain OK.
    QVERIFY(dialog.drawRequested);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

void TestReinforcementDialog::descriptions_data() {
    QTest::addColumn<Reinforcement>("e");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("capacity");
    QTest::addColumn<QString>("structural");
    Reinforcement direct = element(0, 0);
    direct.capacity = 50.0;
    QTest::newRow("direct") << direct << "Anchor"
                            << "T = 50.00 kN/m"
                            << "";
    // No area or fy is set, so the tendon capacity of 250 kN is the limit. Without a bond length
    // the capacity text has no L part.
    Reinforcement bond = element(0, 1);
    bond.bond_diameter = 0.1;
    bond.bond_stress = 100.0;
    bond.tendon_capacity = 250.0;
    QTest::newRow("bond, tendon capacity only") << bond << "Anchor (bonded)"
                                                << "bond D 0.100 m, tau 100.0 kPa, T 250.00 kN"
                                                << "tendon capacity = 250.00 kN";
    // The same variable is changed and used again. The row above keeps its values, since the data
    // row took a copy.
    bond.bond_length = 4.0;
    bond.tendon_area = 0.001;
    bond.tendon_fy = 500000.0;
    // Now 0.001 x 500000 = 500 kN replaces the 250 kN, in the short text as well as in the
    // structural one.
    QTest::newRow("bond, area x fy governs")
        << bond << "Anchor (bonded)"
        << "bond D 0.100 m, tau 100.0 kPa, L 4.00 m, T 500.00 kN"
        << "area x fy = 0.001 m2 x 500000.00 kPa = 500.00 kN (tendon capacity 250.00 kN not used)";
    // With no tensile limit the T part is left out and the structural text is empty.
    Reinforcement sheet = element(0, 2);
    sheet.bond_stress = 25.0;
    sheet.bond_length = 2.0;
    QTest::newRow("sheet without a limit") << sheet << "Geosynthetic"
                                           << "bond tau 25.0 kPa, L 2.00 m"
                                           << "";
    Reinforcement pile = element(1, 3);
    pile.pile_shear_capacity = 120.0;
    pile.pile_spacing = 1.5;
    QTest::newRow("pile, factor 1") << pile << "Pile"
                                    << "V 120.0 kN / 1.50 m"
                                    << "";
    // The factor is named as soon as it differs from 1; the row above, with factor 1, leaves it
    // out.
    pile.shear_reduction = 1.25;
    QTest::newRow("pile, factor 1.25") << pile << "Pile"
                                       << "V 120.0 kN / 1.50 m / SRF 1.25"
                                       << "";
    // A factor of 0 counts as 1, so no SRF is written. Type 0 with mode 3 is what makes the name
    // Dowel and not Pile.
    Reinforcement dowel = element(0, 3);
    dowel.shear_reduction = 0.0;
    QTest::newRow("dowel, no factor") << dowel << "Dowel"
                                      << "V 0.0 kN / 1.00 m"
                                      << "";
    Reinforcement ito = element(1, 4);
    ito.pile_spacing = 2.0;
    ito.ito_D2 = 1.25;
    QTest::newRow("Ito-Matsui") << ito << "Pile (Ito-Matsui)"
                                << "Ito-Matsui, D1 2.00 m, D2 1.25 m"
                                << "";
    // The name follows the type first: mode 4 adds "(Ito-Matsui)" to a pile but not to an anchor,
    // while the capacity text follows the mode.
    QTest::newRow("anchor in Ito-Matsui mode") << element(0, 4) << "Anchor"
                                               << "Ito-Matsui, D1 1.00 m, D2 0.00 m"
                                               << "";
    // A mode outside the known ones still gives the name of the type, with both other texts empty.
    QTest::newRow("unknown mode") << element(0, 7) << "Anchor"
                                  << ""
                                  << "";
}

// These are free functions on the element, so no dialog is needed here.
void TestReinforcementDialog::descriptions() {
    QFETCH(Reinforcement, e);
    QFETCH(QString, type);
    QFETCH(QString, capacity);
    QFETCH(QString, structural);
    QCOMPARE(tarvelo::reinforcementTypeText(e), type);
    QCOMPARE(tarvelo::reinforcementCapacityText(e), capacity);
    QCOMPARE(tarvelo::reinforcementStructuralText(e), structural);
}

// Creates the application object that widgets need and runs the slots. The moc file is included
// below because the test class is declared in this source file and not in a header.
QTEST_MAIN(TestReinforcementDialog)
#include "tst_reinforcementdialog.moc"
