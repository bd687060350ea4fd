/*
 * Turns a reinforcement record into short translated texts, chosen by its type and capacity mode,
 * with its numbers rounded for display. The capacity text and the structural text each work out
 * area x fy for themselves and prefer it to the tendon capacity, so a change to that precedence
 * has to be made in both. Nothing is kept between calls.
 */
#include "document/ReinforcementTexts.h"

#include <QCoreApplication>

#include <cmath>

namespace tarvelo {

namespace {

using slope_stability::Reinforcement;

// The texts were first the element dialog's: they keep its translation context.
QString tr(const char *text) {
    return QCoreApplication::translate("tarvelo::ReinforcementDialog", text);
}

QString fixed(double value, int decimals) {
    return QString::number(value, 'f', decimals);
}

// The shorter of fixed and exponent form, as printf's %g gives it.
QString general(double value, int digits) {
    return QString::number(value, 'g', digits);
}

} // namespace

QString reinforcementTypeText(const Reinforcement &e) {
    // The type is settled before the mode: with capacity_pile_shear a pile reads "Pile", while an
    // element of another type reads "Dowel".
    if (e.type == slope_stability::reinforcement_pile)
        return e.capacity_mode == slope_stability::capacity_ito_matsui ? tr("Pile (Ito-Matsui)") : tr("Pile");
    switch (e.capacity_mode) {
    case slope_stability::capacity_bond:
        return tr("Anchor (bonded)");
    case slope_stability::capacity_bond_strip:
        return tr("Geosynthetic");
    case slope_stability::capacity_pile_shear:
        return tr("Dowel");
    default:
        return tr("Anchor");
    }
}

QString reinforcementCapacityText(const Reinforcement &e) {
    // The structural part of a bond: area x fy when given, else the tendon capacity.
    const auto tendon = [&e] {
        // Either factor left at 0 makes the product 0 and hands over to the tendon capacity. An
        // area of 0.0005 m2 at 500000 kPa gives ", T 250.00 kN".
        const double areaFy = e.tendon_area * e.tendon_fy;
        // Written as a negated comparison so that NaN counts as not given, just as 0 does.
        if (!(areaFy > 0.0) && !(e.tendon_capacity > 0.0))
            return QString();
        return tr(", T %1 kN").arg(fixed(areaFy > 0.0 ? areaFy : e.tendon_capacity, 2));
    };
    switch (e.capacity_mode) {
    case slope_stability::capacity_direct:
        return tr("T = %1 kN/m").arg(fixed(e.capacity, 2));
    case slope_stability::capacity_bond: {
        QString text = tr("bond D %1 m, tau %2 kPa").arg(fixed(e.bond_diameter, 3), fixed(e.bond_stress, 1));
        if (e.bond_length > 0.0)
            text += tr(", L %1 m").arg(fixed(e.bond_length, 2));
        return text + tendon();
    }
    case slope_stability::capacity_bond_strip:
        return tr("bond tau %1 kPa, L %2 m").arg(fixed(e.bond_stress, 1), fixed(e.bond_length, 2)) + tendon();
    case slope_stability::capacity_pile_shear:
        // The reduction is shown only when it changes something: 1.5 adds "SRF 1.5", while 1 and
        // an unset 0 leave the short form.
        if (e.shear_reduction > 1e-9 && std::abs(e.shear_reduction - 1.0) > 1e-12)
            return tr("V %1 kN / %2 m / SRF %3")
                .arg(fixed(e.pile_shear_capacity, 1), fixed(e.pile_spacing, 2), general(e.shear_reduction, 4));
        return tr("V %1 kN / %2 m").arg(fixed(e.pile_shear_capacity, 1), fixed(e.pile_spacing, 2));
    case slope_stability::capacity_ito_matsui:
        return tr("Ito-Matsui, D1 %1 m, D2 %2 m").arg(fixed(e.pile_spacing, 2), fixed(e.ito_D2, 2));
    default:
        return QString();
    }
}

QString reinforcementStructuralText(const Reinforcement &e) {
    const double areaFy = e.tendon_area * e.tendon_fy;
    if (areaFy > 0.0) {
        // The area is given in significant digits, since two fixed decimals would print 0.0005 m2
        // as 0.00.
        QString text = tr("area x fy = %1 m2 x %2 kPa = %3 kN")
                           .arg(general(e.tendon_area, 6), fixed(e.tendon_fy, 2), fixed(areaFy, 2));
        if (e.tendon_capacity > 0.0)
            text += tr(" (tendon capacity %1 kN not used)").arg(fixed(e.tendon_capacity, 2));
        return text;
    }
    if (e.tendon_capacity > 0.0)
        return tr("tendon capacity = %1 kN").arg(fixed(e.tendon_capacity, 2));
    return QString();
}

} // namespace tarvelo
