#pragma once
// Reinforcement elements (anchors and nails, geosynthetic strips, pile rows) and the forces
// they put on the slices where they cross the slip surface.
#include "engine/core.h"
#include "engine/geometry.h"

#include <cstddef>
#include <optional>
#include <vector>

namespace slope_stability {

// One straight element drawn on the section. Forces are per metre run: spacings divide them.
struct Reinforcement {
    double x1 = 0.0;
    double y1 = 0.0;
    double x2 = 0.0;
    double y2 = 0.0;
    double capacity = 0.0;      // direct capacity T, kN/m
    int type = 0;               // 0 anchor (pulls along its axis), 1 pile (resists along the slip surface)
    int capacity_mode = 0;      // 0 direct, 1 bond, 2 bond strip, 3 pile shear, 4 Ito-Matsui; others read as direct
    double bond_diameter = 0.0; // grout body diameter D, m
    double bond_stress = 0.0;   // tau along the grout or the strip, kPa
    double tendon_area = 0.0;
    double tendon_fy = 0.0;             // tendon_area x tendon_fy is the tendon capacity when positive
    double tendon_capacity = 0.0;       // used when tendon_area x tendon_fy is not positive
    double anchor_spacing = 1.0;        // out-of-plane spacing, m
    double bond_length = 0.0;           // longest bonded length that counts, m; 0 or less: no limit
    double shear_capacity = 0.0;        // shear across the slip surface
    double shear_reduction = 1.0;       // divisor on shear forces and pile shear capacities
    bool distribute_pullout = false;    // spread a bond force over the slices the element passes inside the mass
    double shear_direction_blend = 1.0; // 0 along the element, 1 along the slip surface; outside [0, 1] reads as 1
    bool spread_shear = false;          // spread the shear force over 64 points inside the mass
    double bond_factor = 1.0;           // multiplier on the grout bond (0 or less reads as 1)
    bool fos_dependent = true;          // mobilised with the F.S. (resisting side) rather than fixed
    double pile_shear_capacity = 0.0;   // of one pile, kN
    double pile_spacing = 1.0;          // centre-to-centre D1, m
    double ito_D2 = 0.0;                // clear gap between piles, m
    double ito_c = 0.0;                 // kPa
    double ito_phi_deg = 0.0;
    double ito_gamma = 0.0; // kN/m3
};

enum ReinforcementType { reinforcement_anchor = 0, reinforcement_pile = 1 };

enum CapacityMode {
    capacity_direct = 0,
    capacity_bond = 1,
    capacity_bond_strip = 2,
    capacity_pile_shear = 3,
    capacity_ito_matsui = 4,
};

// Adds every element's axial and shear forces to the slices of the shape's surface and writes
// one F.S.-dependent and one fixed resultant per slice (values written, not added: the slices
// come fresh from slicing). Each slice's x range is read from its own fields about the shape's
// axis, so the slices must have been cut about the same axis. `engine` may be null; it only
// gives the ground for the Ito-Matsui pile length. Refuses, before anything else and whatever the
// surface crosses, what require_usable_reinforcements refuses; the slices are then unchanged.
void apply_reinforcements(std::vector<Slice> &slices, const std::vector<Reinforcement> &reinforcements,
                          const SlipShape &shape, const GeometryEngine *engine);
void apply_reinforcements(std::vector<Slice> &slices, const std::vector<Reinforcement> &reinforcements, double xc,
                          double yc, double R, const GeometryEngine *engine);

// The positions in `reinforcements` of the fixed (not F.S.-dependent) anchors whose pull leans along
// the sliding where they cross the surface within the slices: that part of their force drives the
// mass rather than holding it. The slices are those of the shape's surface, as for
// apply_reinforcements; `engine` may be null.
std::vector<std::size_t> fixed_anchors_pulling_along_sliding(const std::vector<Slice> &slices,
                                                             const std::vector<Reinforcement> &reinforcements,
                                                             const SlipShape &shape, const GeometryEngine *engine);

// Whether end 1 of the element lies outside the sliding mass, judged just either side of the
// crossing at parameter t; empty when both sides agree or the shape has no inside test.
std::optional<bool> end1_is_outside_at(const Reinforcement &element, const SlipShape &shape, double t);

// Throws InputRefusal, naming the element by its place in the list (from 1), for an element with a value
// that is not a finite number, or a pile row by Ito-Matsui whose clear gap D2 is not above 0 or exceeds
// its pile spacing D1. Every analysis road calls it before it slices anything.
void require_usable_reinforcements(const std::vector<Reinforcement> &reinforcements);

// Lateral soil pressure (kN/m of depth, on one pile of a row) at depth z by Ito and Matsui's
// plastic-deformation theory: D1 pile spacing, D2 clear gap between piles. Throws
// InputRefusal for D2 <= 0 or D2 > D1.
double ito_matsui_pressure(double z, double D1, double D2, double c, double phi_deg, double gamma);

} // namespace slope_stability
