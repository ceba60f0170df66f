// Boarding: the enter action, by which a unit boards another unit in its
// own or a neighbouring cell, the side rule for who may board whom, and
// the movement points of boarding.  Also the type-level tests by which
// planners rule out terrain a unit type could never pass.  Boarding has
// none of a move's side effects (approach detonations, cell control,
// people, consumption per move).
#include "rules/move.h"

#include <algorithm>
#include <cstdint>

#include "core/tables.h"
#include "core/types.h"
#include "rules/actions.h"
#include "rules/rules.h"
#include "rules/walk.h"
#include "text/nlang.h"
#include "world/history.h"
#include "world/side.h"
#include "world/unit.h"
#include "world/world.h"

using movewalk::aux_types_of;
using movewalk::cell_terrain;
using movewalk::dir_to_neighbour;
using movewalk::edge_bit;
using movewalk::SUBTYPE_BORDER;
using movewalk::SUBTYPE_CONNECTION;
using movewalk::transport_type;

// Lets one unit board another and prices the step. The check and the do step both take the price
// from enter_transport_cost, so the points demanded and the points charged rest on the same sum.
// The do step ends in one of three ways, with the boarder vanished, wrecked or aboard, and then
// charges the acting unit, which may be a different one, if it is still alive. The functions at
// the end answer from the type tables alone, without a unit or a cell.
int sides_allow_entry(a_unit *unit, a_unit *transport)
{
    bool unit_indep = unit->side == nullptr || unit->side == indepside;
    bool transport_indep = transport->side == nullptr || transport->side == indepside;
    if (unit_indep && transport_indep)
        return 1;
    if (!unit_indep && !transport_indep)
        return unit_trusts_unit(transport, unit);
    return uu_can_enter_indep(unit->type, transport->type) != 0;
}

// Ferrying waives parts of the way from both ends. On leaving, level 1 of the old transport covers
// the terrain left, 2 also the borders and 3 also the terrain entered. On entering, level 1 of the
// new one covers the terrain entered, 2 also the borders and 3 also the terrain left.
int enter_transport_cost(int u, int otu, int x1, int y1, int, int tu, int x2, int y2, int)
{
    const int fe = uu_ferry_on_enter(tu, u);
    int64_t cost = 0;
    int fd = 0;
    if (otu >= 0) {
        cost += uu_mp_to_leave(u, otu);
        fd = uu_ferry_on_leave(otu, u);
    }
    if (fd < 1 && fe < 3)
        cost += ut_mp_to_leave(u, cell_terrain(x1, y1));
    // Within one cell no border is crossed, and dir stays -1.
    const bool adjacent = distance(x1, y1, x2, y2) == 1;
    const int dir = adjacent ? dir_to_neighbour(x1, y1, x2, y2) : -1;
    if (numbordtypes > 0 && fd < 2 && fe < 2 && adjacent)
        aux_types_of(SUBTYPE_BORDER, [&](int b) {
            if (edge_bit(x1, y1, b, dir))
                cost += ut_mp_to_enter(u, b);
        });
    if (fd < 3 && fe < 1)
        cost += ut_mp_to_enter(u, cell_terrain(x2, y2));
    aux_types_of(SUBTYPE_CONNECTION, [&](int c) {
        // A connection replaces the sum so far only if it is cheaper: 6 points against 1 + 1 + 1
        // along a road become 3. A negative traverse cost rules the connection out.
        if (edge_bit(x1, y1, c, dir) && ut_mp_to_traverse(u, c) >= 0)
            cost = std::min(cost, int64_t{ut_mp_to_leave(u, c)} + ut_mp_to_enter(u, c)
                                      + ut_mp_to_traverse(u, c));
    });
    // Added after the connections, so that no shortcut saves the price of the transport itself.
    // The total is at least 1.
    cost += uu_mp_to_enter(u, tu);
    return static_cast<int>(std::clamp<int64_t>(cost, 1, INT32_MAX));
}

int prep_enter_action(a_unit *unit, a_unit *unit2, a_unit *unit3)
{
    return prepare_action(unit, unit2, ACTION_ENTER, {unit3});
}

int check_enter_action(a_unit *unit, a_unit *unit2, a_unit *unit3)
{
    if (unit == nullptr || unit2 == nullptr || unit3 == nullptr || !in_play(unit)
        || !in_play(unit2) || !in_play(unit3))
        return H_ACTION_ERROR;
    const int u2 = unit2->type, u3 = unit3->type;
    const int acpcost = uu_acp_to_enter(u2, u3);
    if (acpcost <= 0 || !can_have_enough_acp(unit, acpcost))
        return H_CANNOT_DO;
    if (unit2 == unit3)
        return H_ACTION_ERROR;
    if (distance(unit2->x, unit2->y, unit3->x, unit3->y) > 1 || !sides_allow_entry(unit2, unit3)
        || !can_occupy(unit2, unit3) || !transport_depth_allows(unit2, unit3))
        return H_ACTION_ERROR;
    if (!has_enough_acp(unit, acpcost))
        return H_INSUFFICIENT_ACP;
    int mp = enter_transport_cost(u2, transport_type(unit2), unit2->x, unit2->y, unit2->z, u3,
                                  unit3->x, unit3->y, unit3->z);
    // The plain speed, the one the boarding is charged at.
    int64_t speed = u_speed(u2);
    // Points turn into movement by a percent speed: 2 action points at speed 150 give 3.
    int64_t avail = speed > 0 && unit->act != nullptr ? unit->act->acp * speed / 100 : 0;
    // Free movement only tops up what the unit has; with avail below 1 it does not help. Ferry
    // level 3 waives the whole test.
    if (uu_ferry_on_enter(u3, u2) < 3 && (avail < 1 || avail + u_free_mp(u2) < mp))
        return H_INSUFFICIENT_MP;
    for (int m = 0; m < nummtypes; ++m)
        if (unit2->supply != nullptr && unit2->supply[m] < um_to_move(u2, m))
            return H_INSUFFICIENT_MATERIAL;
    return H_ACTION_OK;
}

int do_enter_action(a_unit *unit, a_unit *unit2, a_unit *unit3)
{
    const int u2 = unit2->type, u3 = unit3->type;
    const int t = cell_terrain(unit2->x, unit2->y);
    // Terrain can harm the boarder only if nothing carries it over: not the new transport, not the
    // old one, and no connection.
    const bool unferried = uu_ferry_on_enter(u3, u2) <= 2
                           && (unit2->transport == nullptr
                               || uu_ferry_on_leave(unit2->transport->type, u2) <= 0)
                           && !can_move_via_conn(unit2, unit3->x, unit3->y);
    // A boarder that is lost is charged as for a single movement point.
    int64_t mp = 1;
    int result = H_ACTION_DONE;
    if (ut_vanishes_on(u2, t) && unferried) {
        notify(unit2->side, "%s vanishes into the %s!", unit_handle(unit2->side, unit2),
               t_type_name(t));
        kill_unit(unit2, H_UNIT_VANISHED);
        result = H_UNIT_GONE;
    } else if (ut_wrecks_on(u2, t) && unferried) {
        notify(unit2->side, "%s wrecks in the %s!", unit_handle(unit2->side, unit2),
               t_type_name(t));
        // Without a valid wrecked type there is nothing to turn into, so the unit is killed
        // instead.
        if (type_valued(UNIT_KIND, u_wrecked_type(u2), "wrecked-type", u_type_name(u2)) < 0)
            kill_unit(unit2, H_UNIT_WRECKED);
        else
            wreck_unit(unit2, H_UNIT_WRECKED, WRECK_TERRAIN, -1, nullptr);
        result = H_UNIT_GONE;
    } else {
        // Has to precede leave_cell, because the price depends on the transport and cell the unit
        // is about to leave.
        mp = enter_transport_cost(u2, transport_type(unit2), unit2->x, unit2->y, unit2->z, u3,
                                  unit3->x, unit3->y, unit3->z);
        leave_cell(unit2);
        enter_transport(unit2, unit3);
    }
    // The acting unit may be the boarder itself and have just been killed.
    if (alive(unit)) {
        int64_t speed = u_speed(u2);
        // Uses the type saved at the start, as wrecking may have changed it. A cost of 3 at speed
        // 150 takes 2 points, plus the price of entering.
        int64_t acp = (speed < 1 ? 1 : mp * 100 / speed) + uu_acp_to_enter(u2, u3);
        use_up_acp(unit, static_cast<int>(std::min<int64_t>(acp, INT32_MAX)));
    }
    return result;
}

// ---- Passability of types ----

int type_can_have_enough_mp(int u, int mp)
{
    // Free movement is deducted first and never leaves a negative need.
    int64_t left = std::max<int64_t>(int64_t{mp} - u_free_mp(u), 0);
    int speed = u_speed(u);
    if (speed == 0)
        return 0;
    int64_t acp = left * 100 / speed;
    // Even a move covered by free movement takes the type's action points for moving, and at least
    // 1.
    acp = std::max<int64_t>(acp, u_acp_to_move(u));
    acp = std::max<int64_t>(acp, 1);
    return type_can_have_enough_acp(u, static_cast<int>(std::min<int64_t>(acp, INT32_MAX)));
}

int terrain_always_impassable(int u, int t)
{
    return ut_vanishes_on(u, t) || ut_wrecks_on(u, t)
           || !type_can_have_enough_mp(u, ut_mp_to_enter(u, t));
}

// Adds the cost of leaving to that of entering, so a type passes only if it could pay for both
// together.
int type_can_move_in_terrain(int u, int t)
{
    return type_can_have_enough_mp(u, ut_mp_to_enter(u, t) + ut_mp_to_leave(u, t));
}
