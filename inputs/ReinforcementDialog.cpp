/*
 * Shows one reinforcement element as editable fields and reads the fields back into an element,
 * leaving the document to the caller. The element it was opened with stays in stored_, which is
 * the base for reading back and the yardstick for finding what the user changed when several
 * elements are edited together. Choosing a kind can move the capacity mode, and kind, mode and
 * element shear together decide which shared fields are greyed and what the explanatory lines say.
 * Loading has to finish before the factor of safety rules are connected, so that opening an
 * element doesn't alter its tick. The height is fitted later, from the event loop, once the page
 * for the mode has been laid out.
 */
#include "inputs/ReinforcementDialog.h"

#include "document/QuantityLimits.h"
#include "document/ReinforcementTexts.h"
#include "widgets/DialogFit.h"
#include "widgets/Fields.h"
#include "widgets/PreciseSpinBox.h"
#include "widgets/SegmentedControl.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <exception>
#include <type_traits>

namespace tarvelo {

namespace {

using slope_stability::Reinforcement;

// One number serves three uses: the element's capacity_mode, the segment index of mode_ and the
// page index of modePages_. The segments and the pages therefore have to be built in this order.
enum Mode { Direct = 0, BondAnchor = 1, BondSheet = 2, ShearSpacing = 3, ItoMatsui = 4 };

QString fixed(double value, int decimals) {
    return QString::number(value, 'f', decimals);
}

// Goes through the dialog's own tr(), so the words are looked up in the same translation context
// as the segment labels. Any other value reads as Anchor.
QString kindName(int kind) {
    switch (kind) {
    case ReinforcementDialog::Pile:
        return ReinforcementDialog::tr("Pile");
    case ReinforcementDialog::Sheet:
        return ReinforcementDialog::tr("Sheet");
    default:
        return ReinforcementDialog::tr("Anchor");
    }
}

QString modeName(int mode) {
    switch (mode) {
    case BondAnchor:
        return ReinforcementDialog::tr("Bond (anchor)");
    case BondSheet:
        return ReinforcementDialog::tr("Bond (sheet)");
    case ShearSpacing:
        return ReinforcementDialog::tr("Shear/spacing");
    case ItoMatsui:
        return ReinforcementDialog::tr("Ito-Matsui");
    default:
        return ReinforcementDialog::tr("Direct");
    }
}

// A field the chosen kind and mode leave unused is greyed with the reason as its tool tip; once
// used again it gets its own tool tip back.
void markUnused(QWidget *widget, bool unused, const QString &reason) {
    // The first call finds the field's own tool tip still in place and keeps it as a property.
    // Later calls must not store it again, since the tip may by then be the reason text. An empty
    // tip still makes a valid property, so the test works for fields without one.
    if (!widget->property("ownTip").isValid())
        widget->setProperty("ownTip", widget->toolTip());
    widget->setEnabled(!unused);
    widget->setToolTip(unused ? reason : widget->property("ownTip").toString());
}

// A page of the capacity stack: a form without margins.
QFormLayout *pageForm(QStackedWidget *stack) {
    // A page's index in the stack is the order of these calls, which has to follow the Mode
    // values.
    auto *page = new QWidget(stack);
    auto *form = new QFormLayout(page);
    form->setContentsMargins(0, 0, 0, 0);
    stack->addWidget(page);
    return form;
}

// Plain text keeps line breaks as they are and shows a "<" in a message literally instead of as
// markup. The label has no parent until a layout takes it.
QLabel *noteLabel(const char *objectName, const char *style) {
    auto *label = new QLabel;
    label->setObjectName(QString::fromLatin1(objectName));
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(QString::fromLatin1(style));
    return label;
}

} // namespace

// Keeps its own copy of the element, so the reference need not outlive the call. The order
// matters: the fields are built, then loaded, then the starting kind and tick are noted, and only
// then is the factor of safety rule connected to the kind.
ReinforcementDialog::ReinforcementDialog(const Reinforcement &element, QWidget *parent)
    : QDialog(parent), stored_(element) {
    setObjectName(QStringLiteral("reinforcementDialog"));
    setWindowTitle(tr("Reinforcement Element"));
    buildWidgets();
    loadFrom(element);
    wasPile_ = element.type == slope_stability::reinforcement_pile;
    // What the tick returns to when the element stops being a pile. A stored pile starts with
    // true, so changing it to Anchor or Sheet ticks the box; any other element starts with its
    // stored tick.
    rememberedFos_ = wasPile_ || element.fos_dependent;
    // clicked, unlike toggled, doesn't fire for setChecked(), so fosTouched_ records only the
    // user's own choice and not the ticks set by onKindChangedForFos.
    connect(fosDependent_, &QCheckBox::clicked, this, [this] {
        fosTouched_ = true;
        refreshFosTick();
    });
    connect(kind_, &SegmentedControl::currentIndexChanged, this, &ReinforcementDialog::onKindChangedForFos);
    refreshFosTick();
    connect(mode_, &SegmentedControl::currentIndexChanged, this, &ReinforcementDialog::scheduleHeightFit);
    // The first fit, for the page shown on opening; later ones follow changes of the mode.
    scheduleHeightFit();
}

ReinforcementDialog::~ReinforcementDialog() = default;

// ---------------------------------------------------------------------------------------------
// Widgets

void ReinforcementDialog::buildWidgets() {
    auto *layout = new QVBoxLayout(this);

    // Where the element lies and how it acts.
    auto *elementBox = new QGroupBox(tr("Element"), this);
    auto *elementForm = new QFormLayout(elementBox);
    // The index of a segment is compared with Anchor, Pile and Sheet throughout the dialog, so the
    // order of the labels has to match those values.
    kind_ = new SegmentedControl({tr("Anchor"), tr("Pile"), tr("Sheet")}, elementBox);
    kind_->setObjectName(QStringLiteral("reinfKind"));
    kind_->setSegmentToolTip(Anchor, tr("Pulls along its own axis, back from the slip surface"));
    kind_->setSegmentToolTip(Pile, tr("Resists shear across the slip surface"));
    kind_->setSegmentToolTip(
        Sheet, tr("A geosynthetic layer: pulls like an anchor, and its bond is per metre of length with no pi x D"));
    elementForm->addRow(tr("Acts as"), kind_);
    kindLine_ = noteLabel("reinforcementKind", "color: #555; font-size: 10px;");
    elementForm->addRow(kindLine_);
    // The four end fields share the coordinate limits, the same ones the table checks a moved far
    // end against when a length is typed.
    const auto coordinate = [](const char *name) {
        PreciseSpinBox *spin = makePreciseSpin(limits::coordinate.min, limits::coordinate.max, 0.0, 3, 0.5);
        spin->setObjectName(QString::fromLatin1(name));
        return spin;
    };
    x1_ = coordinate("reinfX1");
    y1_ = coordinate("reinfY1");
    x2_ = coordinate("reinfX2");
    y2_ = coordinate("reinfY2");
    elementForm->addRow(tr("X1 (m)"), x1_);
    elementForm->addRow(tr("Y1 (m)"), y1_);
    elementForm->addRow(tr("X2 (m)"), x2_);
    elementForm->addRow(tr("Y2 (m)"), y2_);
    layout->addWidget(elementBox);

    // How the capacity is worked out: one page per mode.
    auto *capacityBox = new QGroupBox(tr("Capacity"), this);
    capacityBox->setObjectName(QStringLiteral("capacityBox"));
    auto *capacityLayout = new QVBoxLayout(capacityBox);
    mode_ = new SegmentedControl(
        {tr("Direct"), tr("Bond (anchor)"), tr("Bond (sheet)"), tr("Shear/spacing"), tr("Ito-Matsui")}, capacityBox);
    mode_->setObjectName(QStringLiteral("reinfMode"));
    capacityLayout->addWidget(mode_);
    modePages_ = new QStackedWidget(capacityBox);
    modePages_->setObjectName(QStringLiteral("reinfModePages"));

    QFormLayout *direct = pageForm(modePages_);
    capacity_ = makePreciseSpin(limits::capacity.min, limits::capacity.max, 0.0, 2, 1.0);
    direct->addRow(tr("T (kN/m)"), capacity_);

    QFormLayout *bondAnchor = pageForm(modePages_);
    bondDiameter_ = makePreciseSpin(limits::bondDiameter.min, limits::bondDiameter.max, 0.0, 3, 0.01);
    bondStressAnchor_ = makePreciseSpin(limits::bondStress.min, limits::bondStress.max, 0.0, 1, 10.0);
    bondLengthAnchor_ = makePreciseSpin(limits::bondLength.min, limits::bondLength.max, 0.0, 2, 0.5);
    bondLengthAnchor_->setObjectName(QStringLiteral("reinfBondLengthAnchor"));
    bondLengthAnchor_->setToolTip(tr("0 = the whole length beyond the slip surface is bonded"));
    tendonAreaAnchor_ = makePreciseSpin(limits::tendonArea.min, limits::tendonArea.max, 0.0, 6, 0.0001);
    tendonFyAnchor_ = makePreciseSpin(limits::tendonFy.min, limits::tendonFy.max, 0.0, 1, 1000.0);
    tendonCapacityAnchor_ = makePreciseSpin(limits::tendonCapacity.min, limits::tendonCapacity.max, 0.0, 2, 10.0);
    structuralAnchor_ = noteLabel("reinfStructuralAnchor", "color: #444;");
    // A 0 that the engine reads as something else than none says so in its label: no bond stress
    // or diameter leaves the pullout unchecked (the structural capacity alone), no bonded length
    // bonds all of the length beyond the slip surface, and no capacity sets no structural limit.
    bondAnchor->addRow(tr("Bond diameter (m, 0 = pullout not checked)"), bondDiameter_);
    bondAnchor->addRow(tr("Bond stress (kPa, 0 = pullout not checked)"), bondStressAnchor_);
    bondAnchor->addRow(tr("Bond length (m, 0 = all beyond the slip surface)"), bondLengthAnchor_);
    bondAnchor->addRow(tr("Tendon area (m2)"), tendonAreaAnchor_);
    bondAnchor->addRow(tr("Tendon fy (kPa)"), tendonFyAnchor_);
    bondAnchor->addRow(tr("Tendon capacity (kN, 0 = no limit)"), tendonCapacityAnchor_);
    bondAnchor->addRow(structuralAnchor_);

    QFormLayout *bondSheet = pageForm(modePages_);
    // Bond stress, bond length, tendon area, fy and capacity have a second field here for the same
    // stored values as on the anchor page. A number typed on one page isn't copied to the other;
    // in a bond mode element() reads the page that is shown.
    bondStressSheet_ = makePreciseSpin(limits::bondStress.min, limits::bondStress.max, 0.0, 1, 10.0);
    bondLengthSheet_ = makePreciseSpin(limits::bondLength.min, limits::bondLength.max, 0.0, 2, 0.5);
    tensileCapacitySheet_ = makePreciseSpin(limits::tendonCapacity.min, limits::tendonCapacity.max, 0.0, 2, 10.0);
    tendonAreaSheet_ = makePreciseSpin(limits::tendonArea.min, limits::tendonArea.max, 0.0, 6, 0.0001);
    tendonAreaSheet_->setObjectName(QStringLiteral("reinfTendonAreaSheet"));
    tendonFySheet_ = makePreciseSpin(limits::tendonFy.min, limits::tendonFy.max, 0.0, 1, 1000.0);
    tendonFySheet_->setObjectName(QStringLiteral("reinfTendonFySheet"));
    structuralSheet_ = noteLabel("reinfStructuralSheet", "color: #444;");
    bondSheet->addRow(tr("Bond stress (kPa, 0 = pullout not checked)"), bondStressSheet_);
    bondSheet->addRow(tr("Bond length (m, 0 = all beyond the slip surface)"), bondLengthSheet_);
    bondSheet->addRow(tr("Tensile capacity (kN, 0 = no limit)"), tensileCapacitySheet_);
    bondSheet->addRow(tr("Tendon area (m2)"), tendonAreaSheet_);
    bondSheet->addRow(tr("Tendon fy (kPa)"), tendonFySheet_);
    bondSheet->addRow(structuralSheet_);

    QFormLayout *shearSpacing = pageForm(modePages_);
    pileShear_ = makePreciseSpin(limits::shearCapacity.min, limits::shearCapacity.max, 0.0, 2, 10.0);
    pileSpacing_ = makePreciseSpin(limits::spacing.min, limits::spacing.max, 1.0, 3, 0.5);
    shearSpacing->addRow(tr("Pile shear V (kN)"), pileShear_);
    shearSpacing->addRow(tr("Spacing D1 (m)"), pileSpacing_);

    QFormLayout *ito = pageForm(modePages_);
    // Spacing D1 and pile shear V are stored once too, but have fields both here and on the
    // Shear/spacing page.
    pileSpacingIto_ = makePreciseSpin(limits::spacing.min, limits::spacing.max, 1.0, 3, 0.5);
    pileShearIto_ = makePreciseSpin(limits::shearCapacity.min, limits::shearCapacity.max, 0.0, 2, 10.0);
    pileShearIto_->setObjectName(QStringLiteral("reinfPileShearIto"));
    pileShearIto_->setToolTip(tr("The pile's own shear capacity: a second limit, V ÷ D1 ÷ shear reduction factor; "
                                 "0 = none, the soil's force alone"));
    itoD2_ = makePreciseSpin(limits::pileGap.min, limits::pileGap.max, 0.0, 3, 0.1);
    // The squeezed layer is a soil like any other: its values keep to the limits of every soil.
    itoC_ = makePreciseSpin(limits::cohesion.min, limits::cohesion.max, 0.0, 2, 1.0);
    itoPhi_ = makePreciseSpin(limits::frictionAngle.min, limits::frictionAngle.max, 0.0, 2, 1.0);
    itoGamma_ = makePreciseSpin(limits::unitWeight.min, limits::unitWeight.max, 0.0, 2, 1.0);
    ito->addRow(tr("Spacing D1 (m)"), pileSpacingIto_);
    ito->addRow(tr("Pile shear V (kN, 0 = not checked)"), pileShearIto_);
    ito->addRow(tr("Clear gap D2 (m)"), itoD2_);
    ito->addRow(tr("Soil c (kPa)"), itoC_);
    ito->addRow(tr("Soil phi (deg)"), itoPhi_);
    ito->addRow(tr("Soil gamma (kN/m3)"), itoGamma_);

    capacityLayout->addWidget(modePages_);
    // Ties the capacity page to the chosen mode, which works because segments and pages were added
    // in the same order.
    mode_->bindStack(modePages_);
    itoResult_ = noteLabel("reinfItoResult", "color: #444;");
    capacityLayout->addWidget(itoResult_);
    layout->addWidget(capacityBox);

    // The values every mode shares.
    auto *sharedBox = new QGroupBox(tr("Applies to every mode"), this);
    auto *sharedForm = new QFormLayout(sharedBox);
    spacing_ = makePreciseSpin(limits::spacing.min, limits::spacing.max, 1.0, 3, 0.5);
    spacing_->setObjectName(QStringLiteral("reinfSpacing"));
    shear_ = makePreciseSpin(limits::shearCapacity.min, limits::shearCapacity.max, 0.0, 2, 10.0);
    shear_->setObjectName(QStringLiteral("reinfShear"));
    shearReduction_ = makePreciseSpin(limits::shearReduction.min, limits::shearReduction.max, 1.0, 3, 0.1);
    shearReduction_->setObjectName(QStringLiteral("reinfShearReduction"));
    fosDependent_ = new QCheckBox(tr("Divide the force by the factor of safety"), sharedBox);
    fosDependent_->setObjectName(QStringLiteral("reinfFosDependent"));
    distributePullout_ = new QCheckBox(tr("Spread the pullout over the embedded length"), sharedBox);
    distributePullout_->setObjectName(QStringLiteral("reinfDistributePullout"));
    sharedForm->addRow(tr("Out-of-plane spacing (m)"), spacing_);
    sharedForm->addRow(tr("Element shear V (kN)"), shear_);
    sharedForm->addRow(tr("Shear reduction factor"), shearReduction_);
    sharedForm->addRow(fosDependent_);
    sharedForm->addRow(distributePullout_);
    layout->addWidget(sharedBox);

    note_ = noteLabel("reinfNote", "color: #666; font-size: 10px;");
    layout->addWidget(note_);

    auto *buttonRow = new QHBoxLayout;
    auto *draw = new QPushButton(tr("Draw on canvas"), this);
    draw->setObjectName(QStringLiteral("reinfDrawOnCanvas"));
    draw->setToolTip(tr("Close this and click the element's two ends on the section"));
    // Push buttons in a dialog are auto-default, so Enter could otherwise press this one, closing
    // the dialog and starting a drawing.
    draw->setAutoDefault(false);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttonRow->addWidget(draw);
    buttonRow->addStretch();
    buttonRow->addWidget(buttons);
    layout->addLayout(buttonRow);
    // Drawing counts as OK, so numbers already typed are kept. The flag is set before accept(),
    // because the caller looks at it once the dialog has returned.
    connect(draw, &QPushButton::clicked, this, [this] {
        drawRequested = true;
        accept();
    });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    // The lines that follow the numbers.
    for (PreciseSpinBox *field : {tendonAreaAnchor_, tendonFyAnchor_, tendonCapacityAnchor_, tendonAreaSheet_,
                                  tendonFySheet_, tensileCapacitySheet_})
        connect(field, &QDoubleSpinBox::valueChanged, this, &ReinforcementDialog::refreshStructural);
    // These are the fields refreshItoResult reads. Of the ends only the two levels are needed,
    // since the force is summed over height, and the pile's own shear V does not enter the soil
    // force.
    for (PreciseSpinBox *field : {pileSpacingIto_, itoD2_, itoC_, itoPhi_, itoGamma_, y1_, y2_})
        connect(field, &QDoubleSpinBox::valueChanged, this, &ReinforcementDialog::refreshItoResult);
    connect(mode_, &SegmentedControl::currentIndexChanged, this, &ReinforcementDialog::applyModeVisibility);
    // Element shear going to or from 0 changes whether the shared spacing and the reduction factor
    // are used, so the greying is worked out again.
    connect(shear_, &QDoubleSpinBox::valueChanged, this, &ReinforcementDialog::applyModeVisibility);
    // Connected before the constructor adds onKindChangedForFos, so the mode has already been
    // moved when the tick is decided.
    connect(kind_, &SegmentedControl::currentIndexChanged, this, &ReinforcementDialog::applyKindToMode);
}

// ---------------------------------------------------------------------------------------------
// Loading and reading back

void ReinforcementDialog::loadFrom(const Reinforcement &e) {
    // The element stores no kind of its own: a pile is known by its type, a sheet by its Bond
    // (sheet) mode, and anything else shows as an anchor.
    const bool pile = e.type == slope_stability::reinforcement_pile;
    // Comes before the mode on purpose. A change of kind may move the mode through
    // applyKindToMode, and setting the stored mode near the end has the last word, so a pile
    // stored with Direct still opens as Direct.
    kind_->setCurrentIndex(pile ? Pile : e.capacity_mode == BondSheet ? Sheet : Anchor);
    showValue(x1_, e.x1);
    showValue(y1_, e.y1);
    showValue(x2_, e.x2);
    showValue(y2_, e.y2);
    showValue(capacity_, e.capacity);
    showValue(bondDiameter_, e.bond_diameter);
    // A stored value with a field on two pages is shown in both, so switching the mode presents
    // the same number on the other page.
    showValue(bondStressAnchor_, e.bond_stress);
    showValue(bondStressSheet_, e.bond_stress);
    showValue(bondLengthAnchor_, e.bond_length);
    showValue(bondLengthSheet_, e.bond_length);
    showValue(tendonAreaAnchor_, e.tendon_area);
    showValue(tendonAreaSheet_, e.tendon_area);
    showValue(tendonFyAnchor_, e.tendon_fy);
    showValue(tendonFySheet_, e.tendon_fy);
    showValue(tendonCapacityAnchor_, e.tendon_capacity);
    showValue(tensileCapacitySheet_, e.tendon_capacity);
    showValue(pileShear_, e.pile_shear_capacity);
    showValue(pileShearIto_, e.pile_shear_capacity);
    showValue(pileSpacing_, e.pile_spacing);
    showValue(pileSpacingIto_, e.pile_spacing);
    showValue(itoD2_, e.ito_D2);
    showValue(itoC_, e.ito_c);
    showValue(itoPhi_, e.ito_phi_deg);
    showValue(itoGamma_, e.ito_gamma);
    showValue(spacing_, e.anchor_spacing);
    showValue(shear_, e.shear_capacity);
    // A factor of 0 would divide by zero; the engine reads it as 1, and so does the field.
    showValue(shearReduction_, e.shear_reduction > 1e-9 ? e.shear_reduction : 1.0);
    fosDependent_->setChecked(e.fos_dependent);
    distributePullout_->setChecked(e.distribute_pullout);
    // A mode outside the known range has no page, so it opens as Direct: a stored 7 shows page 0,
    // and element() then reads it back as 0.
    const int mode = e.capacity_mode >= Direct && e.capacity_mode <= ItoMatsui ? e.capacity_mode : Direct;
    mode_->setCurrentIndex(mode);
    modePages_->setCurrentIndex(mode);
    // Called outright, so the greyed fields and the notes match the loaded values whether or not
    // loading them set off a signal.
    applyModeVisibility();
    refreshStructural();
}

// Starts from the stored element, so members without a field here pass through unchanged. Greyed
// fields are read as well; greying doesn't clear a value.
Reinforcement ReinforcementDialog::element() const {
    Reinforcement e = stored_;
    const int mode = mode_->currentIndex();
    // A sheet reads back as an anchor by type. What marks it as a sheet is the Bond (sheet) mode
    // written below, which loadFrom turns into the kind again.
    e.type =
        kind_->currentIndex() == Pile ? slope_stability::reinforcement_pile : slope_stability::reinforcement_anchor;
    e.x1 = x1_->value();
    e.y1 = y1_->value();
    e.x2 = x2_->value();
    e.y2 = y2_->value();
    e.capacity_mode = mode;
    e.capacity = capacity_->value();
    e.bond_diameter = bondDiameter_->value();
    // Of the two bond pages the one for the current mode counts. With 40 as bond stress on the
    // sheet page and 100 on the anchor page, Bond (sheet) gives 40 and Bond (anchor) gives 100.
    if (mode == BondSheet) {
        e.bond_stress = bondStressSheet_->value();
        e.bond_length = bondLengthSheet_->value();
        e.tendon_area = tendonAreaSheet_->value();
        e.tendon_fy = tendonFySheet_->value();
        e.tendon_capacity = tensileCapacitySheet_->value();
    } else if (mode == BondAnchor) {
        e.bond_stress = bondStressAnchor_->value();
        e.bond_length = bondLengthAnchor_->value();
        e.tendon_area = tendonAreaAnchor_->value();
        e.tendon_fy = tendonFyAnchor_->value();
        e.tendon_capacity = tendonCapacityAnchor_->value();
    } else {
        e.bond_stress = bondStressAnchor_->value();
        e.bond_length = bondLengthSheet_->value();
        e.tendon_area = tendonAreaAnchor_->value();
        e.tendon_fy = tendonFyAnchor_->value();
        e.tendon_capacity = tendonCapacityAnchor_->value();
    }
    // The same choice for the pile values: Ito-Matsui has its own V and D1 fields, and the other
    // modes read those of the Shear/spacing page.
    if (mode == ItoMatsui) {
        e.pile_shear_capacity = pileShearIto_->value();
        e.pile_spacing = pileSpacingIto_->value();
    } else {
        e.pile_shear_capacity = pileShear_->value();
        e.pile_spacing = pileSpacing_->value();
    }
    e.ito_D2 = itoD2_->value();
    e.ito_c = itoC_->value();
    e.ito_phi_deg = itoPhi_->value();
    e.ito_gamma = itoGamma_->value();
    e.anchor_spacing = spacing_->value();
    e.shear_capacity = shear_->value();
    // A stored factor the field shows as 1 (0, read as 1 by the analysis) stays as stored while the
    // field is left at 1.
    const double reduction = shearReduction_->value();
    // A stored 0 left at the shown 1 is returned as 0, so OK alone doesn't count as a change;
    // typing 1.5 returns 1.5. The negated comparison treats a stored value that is not a number
    // like the 0.
    e.shear_reduction = !(stored_.shear_reduction > 1e-9) && reduction == 1.0 ? stored_.shear_reduction : reduction;
    e.fos_dependent = fosDependent_->isChecked();
    e.distribute_pullout = distributePullout_->isChecked();
    return e;
}

namespace {

// A NaN never equals itself, so two of them are matched explicitly; otherwise an untouched one
// would count as edited and be carried to other elements. The constexpr test keeps isnan away from
// the integer and bool members.
template <typename T> bool sameValue(T a, T b) {
    if constexpr (std::is_floating_point_v<T>)
        return a == b || (std::isnan(a) && std::isnan(b));
    else
        return a == b;
}

} // namespace

// Compares the fields with the element the dialog was opened on, not with other. If that element
// had capacity 100 and bond stress 50 and only the capacity was set to 150, an other with 80 and
// 30 ends up with 150 and 30.
Reinforcement ReinforcementDialog::changesAppliedTo(const Reinforcement &other) const {
    const Reinforcement edited = element();
    Reinforcement result = other;
    // The generic member pointer lets one rule serve numbers, modes and flags. A value added to
    // element() needs a carry line below as well, or an edit of several elements would leave it
    // out.
    const auto carry = [&](auto Reinforcement::*member) {
        if (!sameValue(edited.*member, stored_.*member))
            result.*member = edited.*member;
    };
    // Every value element() reads from the widgets but the two ends, which stay each element's own.
    carry(&Reinforcement::type);
    // A new mode reaches the other elements by itself. The values belonging to that mode follow
    // only where they too differ from the stored element.
    carry(&Reinforcement::capacity_mode);
    carry(&Reinforcement::capacity);
    carry(&Reinforcement::bond_diameter);
    carry(&Reinforcement::bond_stress);
    carry(&Reinforcement::bond_length);
    carry(&Reinforcement::tendon_area);
    carry(&Reinforcement::tendon_fy);
    carry(&Reinforcement::tendon_capacity);
    carry(&Reinforcement::pile_shear_capacity);
    carry(&Reinforcement::pile_spacing);
    carry(&Reinforcement::ito_D2);
    carry(&Reinforcement::ito_c);
    carry(&Reinforcement::ito_phi_deg);
    carry(&Reinforcement::ito_gamma);
    carry(&Reinforcement::anchor_spacing);
    carry(&Reinforcement::shear_capacity);
    carry(&Reinforcement::shear_reduction);
    carry(&Reinforcement::fos_dependent);
    carry(&Reinforcement::distribute_pullout);
    return result;
}

// ---------------------------------------------------------------------------------------------
// Rules between the kind, the mode and the fields

void ReinforcementDialog::applyKindToMode(int kind) {
    // A sheet allows only Bond (sheet), a pile Shear/spacing or Ito-Matsui, and an anchor any mode
    // but Bond (sheet). A mode the new kind allows is kept: going from Pile to Anchor leaves
    // Shear/spacing in place, which the kind line then calls a dowel. The rule runs one way, and
    // choosing a mode doesn't move the kind.
    const int mode = mode_->currentIndex();
    if (kind == Sheet && mode != BondSheet)
        mode_->setCurrentIndex(BondSheet);
    else if (kind == Pile && mode != ShearSpacing && mode != ItoMatsui)
        mode_->setCurrentIndex(ShearSpacing);
    else if (kind == Anchor && mode == BondSheet)
        mode_->setCurrentIndex(Direct);
    // Needed even when the mode stayed the same, since the reasons and notes name the kind too.
    applyModeVisibility();
}

void ReinforcementDialog::onKindChangedForFos(int kind) {
    // Two rules. While a new element's tick is untouched it follows the kind: on for a sheet, off
    // for an anchor or pile. Otherwise only becoming or ceasing to be a pile matters: a ticked
    // anchor made a pile is cleared, and made a sheet after that it is ticked again, while anchor
    // to sheet leaves the tick alone.
    const bool pile = kind == Pile;
    if (newElement && !fosTouched_) {
        // A new element takes the usual choice for its kind: a sheet's force follows the F.S.
        fosDependent_->setChecked(kind == Sheet);
    } else if (pile != wasPile_) {
        if (pile) {
            rememberedFos_ = fosDependent_->isChecked();
            fosDependent_->setChecked(false);
        } else {
            fosDependent_->setChecked(rememberedFos_);
        }
    }
    // Updated on each path, also for a new element, so the comparison is right once the user has
    // clicked the tick and the second rule takes over.
    wasPile_ = pile;
    refreshFosTick();
}

// A pile stored with the tick opens with it set and the box usable. When the user clears it, the
// click handler calls this again and the box is greyed.
void ReinforcementDialog::refreshFosTick() {
    if (kind_->currentIndex() == Pile) {
        // A pile's tick can be cleared but not set.
        fosDependent_->setEnabled(fosDependent_->isChecked());
        fosDependent_->setToolTip(tr("SLOPE/W never divides a pile's force by the factor of safety"));
    } else {
        fosDependent_->setEnabled(true);
        fosDependent_->setToolTip(QString());
    }
}

// Reads the kind, mode and shear from the widgets and not from a signal's argument, so the signals
// of all three can call it, in any order and more than once.
void ReinforcementDialog::applyModeVisibility() {
    const int kind = kind_->currentIndex();
    const int mode = mode_->currentIndex();
    const bool shear = shear_->value() > 0.0;
    const bool bond = mode == BondAnchor || mode == BondSheet;
    const bool pileMode = mode == ShearSpacing || mode == ItoMatsui;
    const QString reason = tr("Not used when Acts as = %1 and Capacity = %2").arg(kindName(kind), modeName(mode));
    // With Direct and an element shear of 0 all three shared fields are greyed. A shear of 25
    // brings back the spacing and the reduction factor but not the pullout spread. With
    // Shear/spacing and no element shear, only the reduction factor is in use.
    markUnused(spacing_, !shear && !bond,
               reason + tr(": it divides a bond's forces and the element shear V, and the element shear V is 0."));
    markUnused(shearReduction_, !shear && !pileMode,
               reason + tr(": it divides a pile's V and the element shear V, and the element shear V is 0."));
    markUnused(distributePullout_, !bond, reason + tr(": only a bond's pullout is spread."));
    itoResult_->setVisible(mode == ItoMatsui);
    refreshItoResult();

    QString modeSentence;
    switch (mode) {
    case BondAnchor:
        modeSentence = tr("Bond (anchor): pullout = π × bond diameter × bonded length × bond stress, structural = "
                          "area × fy (or the tendon capacity); each ÷ out-of-plane spacing, and the smaller governs.");
        break;
    case BondSheet:
        modeSentence = tr("Bond (sheet): pullout = bond stress × bonded length, structural = area × fy (or the tensile "
                          "capacity); each ÷ out-of-plane spacing, and the smaller governs.");
        break;
    case ShearSpacing:
        modeSentence = tr("%1, Shear/spacing: force per metre = Pile shear V ÷ Spacing D1 ÷ shear reduction factor.")
                           .arg(kindName(kind));
        break;
    case ItoMatsui:
        modeSentence = tr("Ito-Matsui: force per metre = the Ito-Matsui pressure over the sliding layer ÷ Spacing D1; "
                          "with a Pile shear V, also V ÷ D1 ÷ shear reduction factor, and the smaller governs.");
        break;
    default:
        modeSentence = tr("Direct: force per metre of slope width = T; it is already per metre and is not divided by "
                          "anything.");
        break;
    }
    const QString shearSentence =
        shear ? tr("Element shear V: V ÷ out-of-plane spacing ÷ shear reduction factor, at the crossing, on top of "
                   "the above.")
              : tr("Element shear V is 0: no extra shear at the crossing.");
    const QString fosSentence =
        kind == Pile ? tr("SLOPE/W never divides a pile's force by the factor of safety; a reduction goes in the shear "
                          "reduction factor.")
                     : tr("GeoStudio's default for \"F of S dependent\" is Yes for a geosynthetic sheet and No for an "
                          "anchor, a nail or a dowel.");
    // Three parts, each starting on its own line: what the mode computes, what the element shear
    // adds, and how the factor of safety applies to this kind.
    note_->setText(modeSentence + QLatin1Char('\n') + shearSentence + QLatin1Char('\n') + fosSentence);

    QString kindText;
    // Kind and mode give the name together, and the pile test comes first, so a pile keeps its
    // name in any mode. An anchor in Direct, or in Ito-Matsui, reaches the plain wording at the
    // end.
    if (kind == Pile)
        kindText = mode == ItoMatsui ? tr("This is a Pile (Ito-Matsui).") : tr("This is a Pile.");
    else if (mode == BondSheet)
        kindText = tr("This is a Geosynthetic.");
    else if (mode == ShearSpacing)
        kindText = tr("This is a Dowel.");
    else if (mode == BondAnchor)
        kindText = tr("This is an Anchor (bonded).");
    else
        kindText = tr("This is an Anchor.");
    kindLine_->setText(kindText + tr(" \"Sheet\" is an anchor as far as the mechanics go (it pulls along its own "
                                     "axis), and what makes it a sheet is Bond (sheet): bond per metre of length, "
                                     "with no pi x D."));
}

// ---------------------------------------------------------------------------------------------
// The lines worked out from the numbers

void ReinforcementDialog::refreshItoResult() {
    const double d1 = pileSpacingIto_->value();
    const double d2 = itoD2_->value();
    // Only the difference in level counts; the horizontal offset of the ends plays no part. Which
    // end is the upper one doesn't matter either.
    const double height = std::abs(y1_->value() - y2_->value());
    // Asks for a gap above 0 and no wider than the spacing, and for ends at different levels. It
    // also makes D1 greater than 0, which the division by d1 in the result needs.
    if (!(d2 > 0.0 && d2 <= d1 && height > 0.0)) {
        itoResult_->setText(
            tr("Enter D1, a smaller D2, and two ends at different levels to see the force this row can take."));
        return;
    }
    // The pressure grows with depth: summed over thin strips of the element's height.
    constexpr int kStrips = 200;
    // Ends at levels 8 and 2 give a height of 6 m and strips of 0.03 m.
    const double strip = height / kStrips;
    double force = 0.0;
    try {
        for (int i = 0; i < kStrips; ++i) {
            // The pressure is taken at the middle of each strip, here at 0.015, 0.045 and so on to
            // 5.985 m below the top. For a pressure rising in a straight line this sum is exact:
            // 10 kN/m per metre of depth over 6 m gives 180 kN.
            const double depth = (i + 0.5) * strip;
            force += slope_stability::ito_matsui_pressure(depth, d1, d2, itoC_->value(), itoPhi_->value(),
                                                          itoGamma_->value()) *
                     strip;
        }
    } catch (const std::exception &error) {
        // The pressure function reports values it can't work with by throwing. Its message takes
        // the place of the result, and the part summed so far is dropped.
        itoResult_->setText(QString::fromStdString(error.what()));
        return;
    }
    // The sum is the force on one pile; dividing by the spacing gives it per metre of wall, so 120
    // kN at 2 m spacing reads as 60 kN per metre.
    itoResult_->setText(tr("Soil can hand this row about %1 kN per pile, %2 kN per metre of wall at %3 m spacing, over "
                           "%4 m measured from the top end. The analysis uses only the part above the slip surface.")
                            .arg(fixed(force, 1), fixed(force / d1, 1), fixed(d1, 2), fixed(height, 2)));
}

// Puts the three numbers into a temporary element so that reinforcementStructuralText words the
// limit, and an empty text from it means that none is given. Both bond pages are renewed together,
// whichever one is shown.
void ReinforcementDialog::refreshStructural() {
    const auto line = [](double area, double fy, double capacity) {
        Reinforcement limits;
        limits.tendon_area = area;
        limits.tendon_fy = fy;
        limits.tendon_capacity = capacity;
        const QString structural = reinforcementStructuralText(limits);
        return structural.isEmpty()
                   ? tr("No structural limit given: pullout alone.")
                   : tr("Structural capacity used: ") + structural + tr(", per element, divided by the spacing.");
    };
    structuralAnchor_->setText(
        line(tendonAreaAnchor_->value(), tendonFyAnchor_->value(), tendonCapacityAnchor_->value()));
    structuralSheet_->setText(line(tendonAreaSheet_->value(), tendonFySheet_->value(), tensileCapacitySheet_->value()));
}

// ---------------------------------------------------------------------------------------------
// Height

void ReinforcementDialog::scheduleHeightFit() {
    // After the event loop has laid out the page the mode shows.
    QTimer::singleShot(0, this, &ReinforcementDialog::fitHeight);
}

// Fits the height to the content and leaves the width as it is.
void ReinforcementDialog::fitHeight() {
    int natural = sizeHint().height();
    if (const QScrollArea *area = fittedScrollArea(this)) {
        const QWidget *content = area->widget();
        // Inside a scroll area the content can be taller than the dialog's own hint shows. What
        // surrounds the area is kept and the content's full height put in its place: a dialog of
        // 600 with an area of 500, a frame of 1 and content of 640 needs 600 - 500 + 2 + 640 =
        // 742.
        natural = height() - area->height() + 2 * area->frameWidth() + (content ? content->sizeHint().height() : 0);
    }
    // Never taller than the available area: with 700 to use, the 742 becomes 700 and the content
    // scrolls.
    natural = std::min(natural, availableAreaFor(this).height());
    if (natural == height())
        return;
    resize(width(), natural);
    // Left out while the dialog is hidden; then only the new size is set.
    if (isVisible())
        fitDialog(this);
}

} // namespace tarvelo
