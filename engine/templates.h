#pragma once
// Section templates: one parameter record in, one whole GeneratedSection out. Each generator
// checks its record first and refuses with std::invalid_argument whose text, beginning with the
// template's name, is the sentence the user reads. Fields named like the parameter keys; a
// field without a key stays 0 and then takes an automatic size.
#include "engine/generated_section.h"

namespace slope_stability {

struct RoadEmbankmentParams {
    double height = 6.0;
    double road_width = 12.0;
    double side_slope = 2.0; // horizontal per 1 vertical
    double ground_y = 0.0;
    int n_layers = 2;
    double foundation_depth = 0.0; // not more than 0: max(8, 1.5 height)
    double left_margin = 0.0;      // not more than 0: max(15, 3 height)
    double right_margin = 0.0;
    bool has_water_table = false;
    double water_y = 0.0;
    double traffic_load = 0.0; // kPa over the crest
};

struct ExcavationParams {
    double depth = 6.0;
    double floor_width = 10.0;
    double side_slope = 2.0;
    double ground_y = 0.0;
    int n_layers = 3;
    double model_depth = 0.0; // below ground_y; not more than 0: depth + max(8, 1.5 depth)
    double side_margin = 0.0; // beyond each crest; not more than 0: max(15, 3 depth)
    bool has_water_table = false;
    double water_y = 0.0;
    double crest_load = 0.0;       // kPa beside each crest
    double crest_load_width = 0.0; // not more than 0: from the crest to the model's edge
};

struct FillParams {
    double height = 8.0;
    double crest_width = 10.0;
    double side_slope = 2.0;
    double ground_y = 0.0;
    int n_benches = 0;
    double bench_width = 3.0;
    int n_layers = 2;
    double foundation_depth = 0.0;
    double right_margin = 0.0;
    bool has_water_table = false;
    double water_y = 0.0;
    double crest_load = 0.0;
};

struct RetainingWallParams {
    double stem_height = 5.0;
    double stem_thickness = 0.5;
    double base_thickness = 0.6;
    double heel_width = 3.0;
    double toe_width = 1.0;
    double embedment = 1.5; // underside of the slab below the front ground
    double ground_y = 0.0;  // ground in front of the wall
    double backfill_slope = 2.0;
    double backfill_rise = 0.0;
    int n_layers = 2;
    double foundation_depth = 0.0;
    double back_margin = 0.0;
    double front_margin = 0.0;
    bool has_water_table = false;
    double water_y = 0.0;
    double surcharge = 0.0;
    double surcharge_width = 0.0;
    int n_piles = 0;
    double pile_diameter = 0.6;
    double pile_length = 12.0;
    double pile_spacing = 2.5; // out of plane
    double pile_shear_capacity = 300.0;
    bool pile_use_ito_matsui = false;
    double pile_ito_c = 5.0;
    double pile_ito_phi_deg = 28.0;
    double pile_ito_gamma = 19.0;
};

struct PilingWallParams {
    double retained_height = 5.0;
    double ground_y = 0.0; // the excavated level
    int n_rows = 1;
    double row_spacing = 2.0;
    double pile_diameter = 0.6;
    double pile_length = 12.0; // from the head on the retained ground
    double pile_spacing = 2.5;
    double pile_shear_capacity = 300.0;
    bool pile_use_ito_matsui = false;
    double pile_ito_c = 5.0;
    double pile_ito_phi_deg = 28.0;
    double pile_ito_gamma = 19.0;
    int n_layers = 2;
    double foundation_depth = 0.0;
    double back_margin = 0.0;
    double front_margin = 0.0;
    bool has_water_table = false;
    double water_y = 0.0;
    double surcharge = 0.0;
    double surcharge_width = 0.0;
};

struct EarthDamParams {
    int zoned = 0; // non-zero: core, filter and shells
    double height = 10.0;
    double crest_width = 8.0;
    double upstream_slope = 3.0;
    double downstream_slope = 2.5;
    double ground_y = 0.0;
    double reservoir_level = 8.0; // above ground_y; 0: empty
    double toe_drain_length = 10.0;
    double rock_toe_height = 3.0; // 0: derived from the drain
    double core_top_width = 4.0;
    double core_slope = 0.25;
    double filter_width = 0.5;
    double core_top_below_crest = 1.0;
    int n_layers = 2;
    double foundation_depth = 0.0;
    double upstream_margin = 0.0;
    double downstream_margin = 0.0;
};

// One group of identical piles of a bank.
struct BankPileGroup {
    int count = 0;
    double size = 0.0;
    double length = 9.0;
    double pitch = 0.0;   // across the section
    double spacing = 0.0; // out of plane, along the bank
    double shear_capacity = 0.0;
};

struct RiverBankParams {
    int facing_kind = 0; // 0 riprap; others are refused
    double bank_height = 15.0;
    double slope = 2.5;
    double bed_y = 0.0;
    double armour_thickness = 0.5;
    double rock_toe_top_width = 1.5;
    double rock_toe_height = 3.0;
    double rock_toe_slope = 1.5;
    double cut_setback = 5.0;
    double cut_slope = 1.0;
    double river_level = 2.0;
    double bank_water_level = 0.0;
    double scour_depth = 0.0;
    BankPileGroup main_piles;
    BankPileGroup slope_piles;
    int gabion_courses = 0;
    double gabion_course_height = 0.0;
    double gabion_base_width = 0.0;
    double gabion_step_back = 0.0;
    int n_layers = 2;
    double foundation_depth = 0.0;
    double bank_offset = 0.0;
    double river_offset = 0.0;
};

struct RiverBankPilesParams {
    double bank_height = 10.0;
    double bed_y = 0.0;
    double step_drop = 2.5;
    double bench_width = 2.0;
    double slope = 2.5;
    double armour_thickness = 0.5;
    double rock_toe_height = 3.0;
    double rock_toe_top_width = 1.5;
    double rock_toe_slope = 1.5;
    double cut_setback = 4.5;
    double cut_slope = 1.0;
    double fill_depth = 1.0;
    double pile_a_length = 12.0;
    double pile_a_shear_capacity = 60.0;
    double pile_a_spacing = 1.0;
    double pile_b_offset = 1.5;
    double pile_b_length = 12.0;
    double pile_b_shear_capacity = 50.0;
    double pile_b_spacing = 1.0;
    int n_slope_piles = 4;
    double slope_pile_x = 5.0;
    double slope_pile_pitch = 1.0;
    double slope_pile_head = 4.0;
    double slope_pile_length = 5.0;
    double slope_pile_shear_capacity = 50.0;
    double slope_pile_spacing = 1.0;
    int n_layers = 2;
    double foundation_depth = 15.0;
    double top_layer_depth = 7.5;
    double x_left = -30.0;
    double x_right = 60.0;
    double river_level = 2.0;
    double bank_water_level = 0.0;
};

struct RiverBankDeckParams {
    double bank_height = 7.0;
    double bed_y = 0.0;
    double rock_toe_height = 4.5;
    double rock_toe_top_width = 2.5;
    double rock_toe_slope = 1.5;
    double cut_setback = 4.5;
    double cut_slope = 1.0;
    double fill_depth = 1.0;
    double pile_a_length = 12.0;
    double pile_a_shear_capacity = 60.0;
    double pile_a_spacing = 1.0;
    double pile_b_offset = 1.5;
    double pile_b_length = 12.0;
    double pile_b_shear_capacity = 50.0;
    double pile_b_spacing = 1.0;
    double pile_c_offset = 1.5; // in front of Pile A; 0: no Pile C
    double pile_c_length = 12.0;
    double pile_c_shear_capacity = 40.0;
    double pile_c_spacing = 3.0;
    int n_slope_piles = 3;
    double slope_pile_x = 3.0;
    double slope_pile_pitch = 1.0;
    double slope_pile_head = 2.0;
    double slope_pile_length = 5.0;
    double slope_pile_shear_capacity = 50.0;
    double slope_pile_spacing = 1.0;
    double surcharge = 10.0;
    double surcharge_width = 19.5;
    int n_layers = 2;
    double foundation_depth = 15.0;
    double top_layer_depth = 7.0;
    double x_left = -30.0;
    double x_right = 30.0;
    double river_level = 2.0;
    double bank_water_level = 0.0;
};

struct RiverBankGabionParams {
    double bed_y = 0.0;
    double gabion_base_height = 3.0;
    int gabion_courses = 4;
    double gabion_course_height = 1.0;
    double gabion_base_width = 4.0;
    double gabion_step_back = 1.0;
    double rock_toe_top_width = 1.0;
    double rock_toe_slope = 1.5;
    int n_piles = 5;
    double pile_x = 0.0;
    double pile_pitch = 1.0;
    double pile_length = 6.0;
    double pile_shear_capacity = 120.0;
    double pile_spacing = 1.0;
    double surcharge = 10.0;
    double surcharge_width = 20.0;
    int n_layers = 2;
    double foundation_depth = 10.0;
    double top_layer_depth = 0.0;
    double x_left = -20.0;
    double x_right = 30.0;
    double river_level = 2.0;
    double bank_water_level = 0.0;
};

GeneratedSection generate_road_embankment(const RoadEmbankmentParams &p);
GeneratedSection generate_excavation(const ExcavationParams &p);
GeneratedSection generate_fill(const FillParams &p);
GeneratedSection generate_retaining_wall(const RetainingWallParams &p);
GeneratedSection generate_piling_wall(const PilingWallParams &p);
GeneratedSection generate_earth_dam(const EarthDamParams &p);
GeneratedSection generate_river_bank(const RiverBankParams &p);
GeneratedSection generate_river_bank_piles(const RiverBankPilesParams &p);
GeneratedSection generate_river_bank_deck(const RiverBankDeckParams &p);
GeneratedSection generate_river_bank_gabion(const RiverBankGabionParams &p);

} // namespace slope_stability
