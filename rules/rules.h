// Action and rule services that the rest of the engine calls.
#pragma once

struct a_side;
struct a_unit;

// Lets the occupants of a doomed transport try to escape, each with its
// "occupant-escape-chance".
void rescue_occupants(a_unit *transport);
// One attempt of captor to take target over.
void attempt_capture(a_unit *captor, a_unit *target);
// 1 when the unit type could never enter the terrain: it vanishes or wrecks
// there, or could never pay the movement points.
int terrain_always_impassable(int u, int t);

// Detonates the unit at (x, y), dealing pending damage around and changing
// the terrain; answers 1.  The damage is left for the caller to commit.
// Inside max_detonation_depth detonations already running it does nothing
// and answers 0 (one run warning for all such refusals of a chain).
int detonate_unit(a_unit *unit, int x, int y, int z);
// Commits the pending damage of the units within radius of (x, y).
void reckon_damage_around(int x, int y, int radius);

// The check and do operations of the action types besides none, move and
// enter: the acting unit, the performing unit, then the arguments in the
// order of the type's letters, units as records and sides as sides.
int check_attack_action(a_unit *unit, a_unit *unit2, a_unit *defender, int n);
int do_attack_action(a_unit *unit, a_unit *unit2, a_unit *defender, int n);
int check_overrun_action(a_unit *unit, a_unit *unit2, int x, int y, int z, int n);
int do_overrun_action(a_unit *unit, a_unit *unit2, int x, int y, int z, int n);
int check_fire_at_action(a_unit *unit, a_unit *unit2, a_unit *target, int m);
int do_fire_at_action(a_unit *unit, a_unit *unit2, a_unit *target, int m);
int check_fire_into_action(a_unit *unit, a_unit *unit2, int x, int y, int z, int m);
int do_fire_into_action(a_unit *unit, a_unit *unit2, int x, int y, int z, int m);
int check_capture_action(a_unit *unit, a_unit *unit2, a_unit *target);
int do_capture_action(a_unit *unit, a_unit *unit2, a_unit *target);
int check_detonate_action(a_unit *unit, a_unit *unit2, int x, int y, int z);
int do_detonate_action(a_unit *unit, a_unit *unit2, int x, int y, int z);
int check_produce_action(a_unit *unit, a_unit *unit2, int m, int n);
int do_produce_action(a_unit *unit, a_unit *unit2, int m, int n);
int check_extract_action(a_unit *unit, a_unit *unit2, int x, int y, int m, int n);
int do_extract_action(a_unit *unit, a_unit *unit2, int x, int y, int m, int n);
int check_transfer_action(a_unit *unit, a_unit *unit2, int m, int n, a_unit *unit3);
int do_transfer_action(a_unit *unit, a_unit *unit2, int m, int n, a_unit *unit3);
int check_develop_action(a_unit *unit, a_unit *unit2, int u3);
int do_develop_action(a_unit *unit, a_unit *unit2, int u3);
int check_toolup_action(a_unit *unit, a_unit *unit2, int u3);
int do_toolup_action(a_unit *unit, a_unit *unit2, int u3);
int check_create_in_action(a_unit *unit, a_unit *unit2, int u3, a_unit *dest);
int do_create_in_action(a_unit *unit, a_unit *unit2, int u3, a_unit *dest);
int check_create_at_action(a_unit *unit, a_unit *unit2, int u3, int x, int y, int z);
int do_create_at_action(a_unit *unit, a_unit *unit2, int u3, int x, int y, int z);
int check_build_action(a_unit *unit, a_unit *unit2, a_unit *newunit);
int do_build_action(a_unit *unit, a_unit *unit2, a_unit *newunit);
int check_repair_action(a_unit *unit, a_unit *unit2, a_unit *unit3);
int do_repair_action(a_unit *unit, a_unit *unit2, a_unit *unit3);
int check_disband_action(a_unit *unit, a_unit *unit2);
int do_disband_action(a_unit *unit, a_unit *unit2);
int check_transfer_part_action(a_unit *unit, a_unit *unit2, int parts, a_unit *unit3);
int do_transfer_part_action(a_unit *unit, a_unit *unit2, int parts, a_unit *unit3);
int check_change_type_action(a_unit *unit, a_unit *unit2, int u3);
int do_change_type_action(a_unit *unit, a_unit *unit2, int u3);
int check_change_side_action(a_unit *unit, a_unit *unit2, a_side *newside);
int do_change_side_action(a_unit *unit, a_unit *unit2, a_side *newside);
int check_alter_cell_action(a_unit *unit, a_unit *unit2, int x, int y, int t);
int do_alter_cell_action(a_unit *unit, a_unit *unit2, int x, int y, int t);
int check_add_terrain_action(a_unit *unit, a_unit *unit2, int x, int y, int dir, int t);
int do_add_terrain_action(a_unit *unit, a_unit *unit2, int x, int y, int dir, int t);
int check_remove_terrain_action(a_unit *unit, a_unit *unit2, int x, int y, int dir, int t);
int do_remove_terrain_action(a_unit *unit, a_unit *unit2, int x, int y, int dir, int t);

// A type index that a property or table entry of the design holds, checked
// against the types of its kind (0 unit, 1 material, 2 terrain, 3 advance):
// the value when it names a type that accept (when given) takes, else -1.
// A value other than -1 that names no such type gets a run warning naming
// the property, what holds it (owner, or null to leave it out) and the kind
// of type wanted (what, or the kind's own name).
int type_valued(int kind, int value, const char *property, const char *owner,
                bool (*accept)(int) = nullptr, const char *what = nullptr);

// Largest reach of any detonation's effect on units and on terrain, -1
// until the first detonation.
extern int max_u_detonate_effect_range;
extern int max_t_detonate_effect_range;
// The detonation ranges as at process start.
void reset_detonation();
