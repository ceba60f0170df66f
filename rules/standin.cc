// Stand-ins for the material, making, combat and movement rules, behind
// rules/rules.h and rules/move.h.  The action operations refuse every
// action with "action-error" (37) until their rules are built.
#include "rules/rules.h"

#include "rules/move.h"

void rescue_occupants(a_unit *) {}

int terrain_always_impassable(int, int)
{
    return 0;
}

// Replaced by the detonation rules.
int detonate_unit(a_unit *, int, int, int)
{
    return 1;
}

// Replaced by the damage rules.
void reckon_damage_around(int, int, int) {}

namespace {

constexpr int ACTION_ERROR = 37;

}  // namespace

// Replaced by the combat rules.
int check_attack_action(a_unit *, a_unit *, a_unit *, int) { return ACTION_ERROR; }
int do_attack_action(a_unit *, a_unit *, a_unit *, int) { return ACTION_ERROR; }
int check_overrun_action(a_unit *, a_unit *, int, int, int, int) { return ACTION_ERROR; }
int do_overrun_action(a_unit *, a_unit *, int, int, int, int) { return ACTION_ERROR; }
int check_fire_at_action(a_unit *, a_unit *, a_unit *, int) { return ACTION_ERROR; }
int do_fire_at_action(a_unit *, a_unit *, a_unit *, int) { return ACTION_ERROR; }
int check_fire_into_action(a_unit *, a_unit *, int, int, int, int) { return ACTION_ERROR; }
int do_fire_into_action(a_unit *, a_unit *, int, int, int, int) { return ACTION_ERROR; }
int check_capture_action(a_unit *, a_unit *, a_unit *) { return ACTION_ERROR; }
int do_capture_action(a_unit *, a_unit *, a_unit *) { return ACTION_ERROR; }
int check_detonate_action(a_unit *, a_unit *, int, int, int) { return ACTION_ERROR; }
int do_detonate_action(a_unit *, a_unit *, int, int, int) { return ACTION_ERROR; }

// Replaced by the material, making and terrain rules.
int check_produce_action(a_unit *, a_unit *, int, int) { return ACTION_ERROR; }
int do_produce_action(a_unit *, a_unit *, int, int) { return ACTION_ERROR; }
int check_extract_action(a_unit *, a_unit *, int, int, int, int) { return ACTION_ERROR; }
int do_extract_action(a_unit *, a_unit *, int, int, int, int) { return ACTION_ERROR; }
int check_transfer_action(a_unit *, a_unit *, int, int, a_unit *) { return ACTION_ERROR; }
int do_transfer_action(a_unit *, a_unit *, int, int, a_unit *) { return ACTION_ERROR; }
int check_develop_action(a_unit *, a_unit *, int) { return ACTION_ERROR; }
int do_develop_action(a_unit *, a_unit *, int) { return ACTION_ERROR; }
int check_toolup_action(a_unit *, a_unit *, int) { return ACTION_ERROR; }
int do_toolup_action(a_unit *, a_unit *, int) { return ACTION_ERROR; }
int check_create_in_action(a_unit *, a_unit *, int, a_unit *) { return ACTION_ERROR; }
int do_create_in_action(a_unit *, a_unit *, int, a_unit *) { return ACTION_ERROR; }
int check_create_at_action(a_unit *, a_unit *, int, int, int, int) { return ACTION_ERROR; }
int do_create_at_action(a_unit *, a_unit *, int, int, int, int) { return ACTION_ERROR; }
int check_build_action(a_unit *, a_unit *, a_unit *) { return ACTION_ERROR; }
int do_build_action(a_unit *, a_unit *, a_unit *) { return ACTION_ERROR; }
int check_repair_action(a_unit *, a_unit *, a_unit *) { return ACTION_ERROR; }
int do_repair_action(a_unit *, a_unit *, a_unit *) { return ACTION_ERROR; }
int check_disband_action(a_unit *, a_unit *) { return ACTION_ERROR; }
int do_disband_action(a_unit *, a_unit *) { return ACTION_ERROR; }
int check_transfer_part_action(a_unit *, a_unit *, int, a_unit *) { return ACTION_ERROR; }
int do_transfer_part_action(a_unit *, a_unit *, int, a_unit *) { return ACTION_ERROR; }
int check_change_type_action(a_unit *, a_unit *, int) { return ACTION_ERROR; }
int do_change_type_action(a_unit *, a_unit *, int) { return ACTION_ERROR; }
int check_change_side_action(a_unit *, a_unit *, a_side *) { return ACTION_ERROR; }
int do_change_side_action(a_unit *, a_unit *, a_side *) { return ACTION_ERROR; }
int check_alter_cell_action(a_unit *, a_unit *, int, int, int) { return ACTION_ERROR; }
int do_alter_cell_action(a_unit *, a_unit *, int, int, int) { return ACTION_ERROR; }
int check_add_terrain_action(a_unit *, a_unit *, int, int, int, int) { return ACTION_ERROR; }
int do_add_terrain_action(a_unit *, a_unit *, int, int, int, int) { return ACTION_ERROR; }
int check_remove_terrain_action(a_unit *, a_unit *, int, int, int, int) { return ACTION_ERROR; }
int do_remove_terrain_action(a_unit *, a_unit *, int, int, int, int) { return ACTION_ERROR; }

// move and enter until the movement rules land
int check_move_action(a_unit *, a_unit *, int, int, int) { return ACTION_ERROR; }
int do_move_action(a_unit *, a_unit *, int, int, int) { return ACTION_ERROR; }
int check_enter_action(a_unit *, a_unit *, a_unit *) { return ACTION_ERROR; }
int do_enter_action(a_unit *, a_unit *, a_unit *) { return ACTION_ERROR; }
