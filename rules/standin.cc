// Stand-ins for the material, making, combat and movement rules, behind
// rules/rules.h and rules/move.h.  The action operations refuse every
// action with "action-error" (37) until their rules are built.
#include "rules/rules.h"

#include <algorithm>

#include "core/frontend.h"
#include "rules/move.h"
#include "rules/walk.h"
#include "world/history.h"
#include "world/side.h"
#include "world/unit.h"

void rescue_occupants(a_unit *) {}

// ---- detonation, replaced by the combat rules ----

int max_u_detonate_effect_range = -1;
int max_t_detonate_effect_range = -1;

// The plainest part of a detonation: the unit has gone off.
int detonate_unit(a_unit *unit, int, int, int)
{
    if (unit != nullptr)
        unit->flags |= 1;
    return 1;
}

namespace {

void commit_pending_damage(a_unit *unit)
{
    for (a_unit *occ = unit->occupant; occ != nullptr;) {
        a_unit *next = occ->nexthere;
        commit_pending_damage(occ);
        occ = next;
    }
    if (!alive(unit) || unit->hp2 >= unit->hp)
        return;
    if (unit->hp2 <= 0) {
        kill_unit(unit, H_UNIT_KILLED);
        return;
    }
    unit->hp = unit->hp2;
    update_unit_display(unit->side, unit, 1);
}

}  // namespace

// The plainest commitment: pending hit points become hit points, occupants
// first, and a unit left with none dies.
void reckon_damage_around(int x, int y, int radius)
{
    auto commit_cell = [](int cx, int cy) {
        movewalk::stack_units(cx, cy, commit_pending_damage);
        return true;
    };
    if (radius <= 0)
        commit_cell(x, y);
    else
        movewalk::cells_within(x, y, radius, commit_cell);
}

void reset_detonation()
{
    max_u_detonate_effect_range = -1;
    max_t_detonate_effect_range = -1;
}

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
