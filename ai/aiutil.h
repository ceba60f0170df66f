// Small questions about unit types and units that plans and machine
// players ask when they weigh targets.  All are pure reads; predicates
// answer 1 or 0.
#pragma once

struct a_side;
struct a_task;
struct a_unit;
struct a_unit_view;

// What a side knows about the occupants of a unit it sees.
enum a_occ_status {
    cannot_have_occs = 0,
    maybe_has_occs = 1,
    definitely_has_occs = 2,
    definitely_has_no_occs = 3,
};

// A plain number as it is; dice as their mean or their largest roll.
int dice_roll_mean(int v);
int dice_roll_max(int v);

int could_damage_by_attack(int u1, int u2);
int could_damage_by_fire(int u1, int u2);
int could_damage(int u1, int u2);
int could_destroy(int u1, int u2);
int could_capture_any(int u);

int type_attack_damage_max(int u1, int u2);
int type_fire_damage_max(int u1, int u2);
int type_damage_max(int u1, int u2);
int type_attack_range_max(int u1, int u2);
int type_fire_range_max(int u1, int u2);
int type_hit_range_max(int u1, int u2);
int type_ideal_attack_range_max(int u1, int u2);
int type_ideal_fire_range_max(int u1, int u2);
int type_ideal_hit_range_max(int u1, int u2);
// Ways of damage, as bits.
enum { BY_ATTACK = 1, BY_FIRE = 2 };
int type_possible_damage_methods(int u1, int u2);

a_occ_status occ_status(a_unit_view *uview);

// The agenda of a unit in play that has a plan, else null.
a_task *planned_agenda(a_unit *unit);
// The task is a hit-unit task at (x, y) against the type (or any type).
bool task_plans_hit(const a_task *task, int u, int x, int y);
// A hit by a unit of the planner's type counts as a capture of the type.
bool hit_counts_as_capture(int planner_type, int u);
// The task is a capture task at (x, y) against the type (or any type), or
// such a hit-unit task when hits_capture.
bool task_plans_capture(const a_task *task, bool hits_capture, int u, int x, int y);

int planning_to_hit_type_at(a_unit *unit, int u, int x, int y);
int planning_to_capture_type_at(a_unit *unit, int u, int x, int y);
int side_planning_to_hit_type_at(a_side *side, int u, int x, int y);
int n_planning_to_hit_type_at(a_side *side, int u, int x, int y);
int side_planning_to_capture_type_at(a_side *side, int u, int x, int y);
int n_planning_to_capture_type_at(a_side *side, int u, int x, int y);

int has_full_amount_of_material(a_unit *unit, int m);
int has_full_amount_of_all_materials(a_unit *unit);
