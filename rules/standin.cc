// Stand-ins for the combat and movement rules, behind rules/rules.h.
#include "rules/rules.h"

void rescue_occupants(a_unit *) {}

// ---- detonation until the combat rules land ----

#include <algorithm>

#include "core/frontend.h"
#include "rules/walk.h"
#include "world/history.h"
#include "world/side.h"
#include "world/unit.h"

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

// ---- action points until the executor lands ----

#include "core/tables.h"
#include "core/types.h"
#include "rules/actions.h"

int type_can_have_enough_acp(int u, int acp)
{
    if (u_acp_independent(u))
        return 1;
    int most = u_acp(u);
    if (u_acp_turn_max(u) >= 0)
        most = std::min(most, u_acp_turn_max(u));
    if (u_acp_max(u) >= 0)
        most = u_acp_max(u);
    return int64_t{most} - acp >= u_acp_min(u);
}

int can_have_enough_acp(a_unit *unit, int acp)
{
    return type_can_have_enough_acp(unit->type, acp);
}

int has_enough_acp(a_unit *unit, int acp)
{
    if (u_acp_independent(unit->type))
        return 1;
    if (unit->act == nullptr)
        return 0;
    return int64_t{unit->act->acp} - acp >= u_acp_min(unit->type);
}

int has_supply_to_act(a_unit *unit)
{
    for (int m = 0; m < nummtypes; ++m)
        if (unit->supply != nullptr && unit->supply[m] < um_to_act(unit->type, m))
            return 0;
    return 1;
}

void use_up_acp(a_unit *unit, int acp)
{
    if (unit->hp <= 0 || unit->act == nullptr || acp <= 0)
        return;
    int old = unit->act->acp;
    int now = static_cast<int>(std::max<int64_t>(int64_t{old} - acp, u_acp_min(unit->type)));
    unit->act->acp = static_cast<int16_t>(now);
    if (now != old)
        update_unit_acp_display(unit->side, unit, 1);
}
