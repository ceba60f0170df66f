// Action points: whether a unit (or a unit type) can pay for an action, and
// the paying.  A unit may go into debt down to its type's "acp-min" and no
// further (nor does paying lift a unit already below it); a type flagged
// "acp-independent" is never limited by points but pays like any other
// while it has an action state.  Sums are taken in 64 bits, so that a cost
// from outside never wraps.
#include <algorithm>
#include <cstdint>

#include "core/frontend.h"
#include "core/tables.h"
#include "core/types.h"
#include "rules/actions.h"
#include "world/unit.h"

int type_can_have_enough_acp(int u, int acp)
{
    if (u_acp_independent(u))
        return 1;
    int64_t most = u_acp(u);
    if (u_acp_turn_max(u) >= 0)
        most = std::min<int64_t>(most, u_acp_turn_max(u));
    // "acp-max" replaces the value; it is no cap.
    if (u_acp_max(u) >= 0)
        most = u_acp_max(u);
    return most - acp >= u_acp_min(u);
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
    return static_cast<int64_t>(unit->act->acp) - acp >= u_acp_min(unit->type);
}

int has_supply_to_act(a_unit *unit)
{
    for (int m = 0; m < nummtypes; ++m)
        if (unit->supply[m] < um_to_act(unit->type, m))
            return 0;
    return 1;
}

void use_up_acp(a_unit *unit, int acp)
{
    if (unit->hp <= 0 || unit->act == nullptr || acp <= 0)
        return;
    int16_t old = unit->act->acp;
    int64_t left = std::max<int64_t>(static_cast<int64_t>(old) - acp, u_acp_min(unit->type));
    // A unit already below "acp-min" (a new unit, or one whose type
    // changed) stays where it is: paying never adds points.
    if (left > old)
        return;
    unit->act->acp = saturated_acp(left);
    if (unit->act->acp != old)
        update_unit_acp_display(unit->side, unit, 1);
}
